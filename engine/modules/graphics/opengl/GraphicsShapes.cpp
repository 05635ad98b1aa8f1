// The module's shapes: points, lines, polygons, rectangles, circles,
// ellipses and arcs, as geometry handed to the gathered draws.
#include "Graphics.h"
#include "Polyline.h"
#include "common/Exception.h"
#include "common/memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

const float PI = 3.14159265358979323846f;
const float TWO_PI = 6.2831855f;

} // anonymous

namespace
{

// A shape's coordinates: on the stack at the sizes most shapes have, so
// drawing one allocates nothing.
class ShapeCoords
{
public:
	explicit ShapeCoords(size_t count)
	{
		if (count > LOCAL)
		{
			heap.resize(count);
			coords = heap.data();
		}
	}
	ShapeCoords(const ShapeCoords &) = delete;
	ShapeCoords &operator=(const ShapeCoords &) = delete;
	float *data() { return coords; }
	float &operator[](size_t i) { return coords[i]; }

private:
	static const size_t LOCAL = 256;
	float local[LOCAL];
	std::vector<float> heap;
	float *coords = local;
};

} // anonymous

void Graphics::points(const float *coords, const uint8_t *colors, size_t numpoints)
{
	if (!created)
		return;

	gl.drawPoints(coords, numpoints, colors);
}

void Graphics::polyline(const float *input, size_t count)
{
	// Without a context there is nothing to draw into.
	if (!created)
		return;

	// A segment of no length has no direction: its point is dropped, so no
	// normal becomes infinite.
	ShapeCoords points(count);
	size_t n = 0;
	for (size_t i = 0; i + 1 < count; i += 2)
	{
		if (n >= 2 && points[n - 2] == input[i] && points[n - 1] == input[i + 1])
			continue;
		points[n++] = input[i];
		points[n++] = input[i + 1];
	}
	if (n < 4)
		return;
	const float *coords = points.data();
	count = n;

	const DisplayState &state = states.back();
	float halfwidth = state.lineWidth * 0.5f;
	float pixelsize = (float) stack.back().pixelSize;
	bool overdraw = state.lineStyle == LINE_SMOOTH;

	if (state.lineJoin == LINE_JOIN_NONE)
	{
		NoneJoinPolyline line;
		line.render(coords, count, 2 * count - 4, halfwidth, pixelsize, overdraw);
		line.trimEnds();
		line.draw();
	}
	else if (state.lineJoin == LINE_JOIN_BEVEL)
	{
		BevelJoinPolyline line;
		line.render(coords, count, 2 * count - 4, halfwidth, pixelsize, overdraw);
		line.draw();
	}
	else
	{
		MiterJoinPolyline line;
		line.render(coords, count, count, halfwidth, pixelsize, overdraw);
		line.draw();
	}
}

void Graphics::polygon(DrawMode mode, const float *coords, size_t count)
{
	// The caller repeated the first vertex at the end, so the outline closes.
	if (mode == DRAW_LINE)
	{
		polyline(coords, count);
		return;
	}

	if (!created)
		return;

	// The first vertex repeated at the end is not drawn.
	if (count >= 2)
		gl.drawShape(DrawBatch::SHAPE_FAN, coords, count / 2 - 1, nullptr);
}

void Graphics::rectangle(DrawMode mode, float x, float y, float w, float h)
{
	float coords[] = {x, y, x, y + h, x + w, y + h, x + w, y, x, y};
	polygon(mode, coords, 5 * 2);
}

void Graphics::rectangle(DrawMode mode, float x, float y, float w, float h, float rx, float ry, int points)
{
	if (rx == 0 || ry == 0)
	{
		rectangle(mode, x, y, w, h);
		return;
	}

	// Radii past half the side would cross the opposite corner.
	if (w >= 0.02f)
		rx = std::min(rx, w / 2.0f - 0.01f);
	if (h >= 0.02f)
		ry = std::min(ry, h / 2.0f - 0.01f);

	points = std::max(points, 1);

	const float half_pi = PI / 2;
	float angle_shift = half_pi / ((float) points + 1.0f);

	size_t num_coords = ((size_t) points + 2) * 8;
	ShapeCoords coords(num_coords + 2);
	float phi = .0f;

	for (int i = 0; i <= points + 2; ++i, phi += angle_shift)
	{
		coords[2 * i + 0] = x + rx * (1 - cosf(phi));
		coords[2 * i + 1] = y + ry * (1 - sinf(phi));
	}

	phi = half_pi;

	for (int i = points + 2; i <= 2 * (points + 2); ++i, phi += angle_shift)
	{
		coords[2 * i + 0] = x + w - rx * (1 + cosf(phi));
		coords[2 * i + 1] = y + ry * (1 - sinf(phi));
	}

	phi = 2 * half_pi;

	for (int i = 2 * (points + 2); i <= 3 * (points + 2); ++i, phi += angle_shift)
	{
		coords[2 * i + 0] = x + w - rx * (1 + cosf(phi));
		coords[2 * i + 1] = y + h - ry * (1 + sinf(phi));
	}

	phi = 3 * half_pi;

	for (int i = 3 * (points + 2); i <= 4 * (points + 2); ++i, phi += angle_shift)
	{
		coords[2 * i + 0] = x + rx * (1 - cosf(phi));
		coords[2 * i + 1] = y + h - ry * (1 + sinf(phi));
	}

	coords[num_coords + 0] = coords[0];
	coords[num_coords + 1] = coords[1];

	polygon(mode, coords.data(), num_coords + 2);
}

void Graphics::circle(DrawMode mode, float x, float y, float radius, int points)
{
	ellipse(mode, x, y, radius, radius, points);
}

void Graphics::ellipse(DrawMode mode, float x, float y, float a, float b, int points)
{
	points = std::max(points, 1);
	float angle_shift = TWO_PI / (float) points;

	// Kept only at counts a circle is drawn with; a larger one computes its
	// own. The angle is summed up as before, so the points stay the same.
	const int KEPT = 1024;
	const float *unit = nullptr;
	if (points <= KEPT)
	{
		if (points != unitCirclePoints)
		{
			unitCircle.resize(2 * (size_t) points);
			float phi = .0f;
			for (int i = 0; i < points; ++i, phi += angle_shift)
			{
				unitCircle[2 * i + 0] = cosf(phi);
				unitCircle[2 * i + 1] = sinf(phi);
			}
			unitCirclePoints = points;
		}
		unit = unitCircle.data();
	}

	size_t count = 2 * ((size_t) points + 1);
	ShapeCoords coords(count);
	float phi = .0f;
	for (int i = 0; i < points; ++i, phi += angle_shift)
	{
		coords[2 * i + 0] = x + a * (unit != nullptr ? unit[2 * i + 0] : cosf(phi));
		coords[2 * i + 1] = y + b * (unit != nullptr ? unit[2 * i + 1] : sinf(phi));
	}

	coords[2 * points + 0] = coords[0];
	coords[2 * points + 1] = coords[1];

	polygon(mode, coords.data(), count);
}

void Graphics::arc(DrawMode drawmode, ArcMode arcmode, float x, float y, float radius, float angle1, float angle2, int points)
{
	if (points <= 0 || angle1 == angle2)
		return;

	// A full turn or more is the whole circle.
	if (std::fabs(angle1 - angle2) >= TWO_PI)
	{
		circle(drawmode, x, y, radius, points);
		return;
	}

	float angle_shift = (angle2 - angle1) / (float) points;
	if (angle_shift == 0.0f)
		return;

	// A closed arc too thin to show its chord is drawn open; a filled open
	// arc is a closed one.
	if (drawmode == DRAW_LINE && arcmode == ARC_CLOSED && std::fabs(angle1 - angle2) < 0.06981317f)
		arcmode = ARC_OPEN;
	if (drawmode == DRAW_FILL && arcmode == ARC_OPEN)
		arcmode = ARC_CLOSED;

	float phi = angle1;
	ShapeCoords coords(2 * ((size_t) points + 3));
	size_t n = 0;
	auto add = [&](float px, float py) {
		coords[n++] = px;
		coords[n++] = py;
	};

	auto arcpoints = [&]() {
		for (int i = 0; i <= points; ++i, phi += angle_shift)
			add(x + radius * cosf(phi), y + radius * sinf(phi));
	};

	if (arcmode == ARC_PIE)
	{
		add(x, y);
		arcpoints();
		add(x, y);
	}
	else if (arcmode == ARC_OPEN)
		arcpoints();
	else
	{
		arcpoints();
		add(coords[0], coords[1]);
	}

	polygon(drawmode, coords.data(), n);
}

} // opengl
} // graphics
} // dido
