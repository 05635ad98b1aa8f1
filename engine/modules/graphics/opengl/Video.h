#pragma once

#include "OpenGL.h"
#include "modules/graphics/Drawable.h"
#include "modules/graphics/Texture.h"
#include "modules/graphics/Volatile.h"
#include "modules/video/VideoStream.h"
#include "common/StrongRef.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

// The pictures of a video stream: its three planes in luminance textures,
// drawn through a shader that turns YCbCr into RGB.
class Video : public Drawable, public Volatile
{
public:
	explicit Video(video::VideoStream *stream);
	virtual ~Video();

	bool loadVolatile() override;
	void unloadVolatile() override;

	void draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) override;

	video::VideoStream *getStream() const { return stream.get(); }
	// The Source the game plays with it, kept for the game: the video module
	// knows it as one.
	StrongRef<Object> &sourceLink() { return source; }

	int getWidth() const { return stream->getWidth(); }
	int getHeight() const { return stream->getHeight(); }

	void setFilter(const Texture::Filter &f);
	const Texture::Filter &getFilter() const { return filter; }

private:
	void update();
	void uploadPlanes(bool whole);

	StrongRef<video::VideoStream> stream;
	StrongRef<Object> source;
	GLuint textures[3] = {0, 0, 0};
	Vertex vertices[4];
	Texture::Filter filter;
};

} // opengl
} // graphics
} // dido
