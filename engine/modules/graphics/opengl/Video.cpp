/*
 * Shows a stream by copying the three planes of each new frame into textures and drawing one quad
 * with a shader that reads them. The stream is advanced from draw(), through update(), which
 * uploads only when the buffers were swapped. loadVolatile() makes the textures and fills them
 * from the front buffer, so they can be rebuilt after unloadVolatile().
 */
#include "Video.h"
#include "Shader.h"
#include "common/Exception.h"

#include <cstddef>

namespace dido
{
namespace graphics
{
namespace opengl
{

Video::Video(video::VideoStream *s)
	: stream(s)
	, filter(Texture::getDefaultFilter())
{
	// Only level 0 is uploaded, so there are no mipmaps to filter between.
	filter.mipmap = Texture::FILTER_NONE;
	stream->fillBackBuffer();

	float w = (float) stream->getWidth();
	float h = (float) stream->getHeight();
	// Each row is a position and its texture coordinate; the corners zigzag across the quad: (0,
	// 0), (0, h), (w, 0), (w, h).
	const float pos[4][4] = {{0, 0, 0, 0}, {0, h, 0, 1}, {w, 0, 1, 0}, {w, h, 1, 1}};
	for (int i = 0; i < 4; i++)
	{
		vertices[i].x = pos[i][0];
		vertices[i].y = pos[i][1];
		vertices[i].s = pos[i][2];
		vertices[i].t = pos[i][3];
		vertices[i].r = vertices[i].g = vertices[i].b = vertices[i].a = 255;
	}

	loadVolatile();
}

Video::~Video()
{
	withdraw();
	unloadVolatile();
}

// Whole uploads make the textures; later frames replace their pixels.
void Video::uploadPlanes(bool whole)
{
	const video::VideoStream::Frame *frame = (const video::VideoStream::Frame *) stream->getFrontBuffer();
	if (frame == nullptr)
		return;

	// Both chroma planes share one size, which may differ from that of the luma plane.
	const int widths[3] = {frame->yWidth, frame->cWidth, frame->cWidth};
	const int heights[3] = {frame->yHeight, frame->cHeight, frame->cHeight};
	const unsigned char *planes[3] = {frame->yPlane, frame->cbPlane, frame->crPlane};

	for (int i = 0; i < 3; i++)
	{
		gl.bindTexture(textures[i]);
		if (whole)
		{
			// New textures start with GL's default sampling, so the kept filter has to be set
			// again on each load.
			gl.setTextureFilter(filter);
			gl.setTextureWrap(Texture::Wrap());
			gl.uploadTexture(0, GL_LUMINANCE, widths[i], heights[i], GL_LUMINANCE, GL_UNSIGNED_BYTE, planes[i]);
		}
		else if (planes[i] != nullptr)
			gl.uploadTextureRegion(0, 0, 0, widths[i], heights[i], GL_LUMINANCE, GL_UNSIGNED_BYTE, planes[i]);
	}
}

bool Video::loadVolatile()
{
	gl.genTextures(3, textures);
	uploadPlanes(true);
	return true;
}

void Video::unloadVolatile()
{
	for (GLuint &t : textures)
	{
		gl.deleteTexture(t);
		// Zeroed so that the destructor's unload does not delete a stale name.
		t = 0;
	}
}

void Video::update()
{
	bool swapped = stream->swapBuffers();
	// The frame filled earlier is swapped in first; then the back buffer is filled for a later
	// swap.
	stream->fillBackBuffer();
	if (swapped)
		uploadPlanes(false);
}

void Video::draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	gl.beginStandaloneDraw();
	update();

	// The default shader cannot read planes: its video twin stands in.
	Shader *shader = Shader::getCurrent();
	// Remembered so that the default shader comes back afterwards; any other shader stays attached
	// and is given the planes itself.
	bool usingdefault = shader != nullptr && shader == Shader::defaultShader;
	if (usingdefault && Shader::defaultVideoShader != nullptr)
	{
		Shader::defaultVideoShader->attach();
		shader = Shader::defaultVideoShader;
	}

	if (shader != nullptr)
		shader->setVideoTextures(textures[0], textures[1], textures[2]);

	struct Restore
	{
		bool usingdefault;
		~Restore()
		{
			// Runs on leaving draw(), also when drawing the quad throws.
			if (usingdefault && Shader::defaultShader != nullptr)
				Shader::defaultShader->attach();
		}
	} restore{usingdefault};

	// The planes are on the shader's own units; unit 0 holds the first.
	gl.drawQuadsAlone(textures[0], Affine2D(x, y, angle, sx, sy, ox, oy, kx, ky), vertices, 1);
}

void Video::setFilter(const Texture::Filter &f)
{
	if (!Texture::validateFilter(f, false))
		throw Exception("Invalid texture filter.");

	filter = f;
	for (GLuint t : textures)
	{
		gl.bindTexture(t);
		gl.setTextureFilter(filter);
	}
}

} // opengl
} // graphics
} // dido
