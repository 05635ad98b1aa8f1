/*
 * Declares a sprite container whose capacity and used count are separate: add() and addq() fill
 * it, draw() shows what the count covers, and clear() starts over without giving up storage. A
 * colour is applied to sprites as they are written, so it has to be set before them.
 */
#pragma once

#include "GLBuffer.h"
#include "Mesh.h"
#include "modules/graphics/Drawable.h"
#include "modules/graphics/Graphics.h"
#include "modules/graphics/Quad.h"
#include "modules/graphics/Texture.h"
#include "common/StrongRef.h"

#include <map>
#include <memory>
#include <string>

namespace dido
{
namespace graphics
{
namespace opengl
{

// Many quads of one texture in one draw call: each sprite is four
// transformed vertices in a buffer of fixed capacity.
class SpriteBatch : public Drawable
{
public:
	SpriteBatch(Texture *texture, int size, Mesh::Usage usage);
	virtual ~SpriteBatch();

	int add(float x, float y, float a, float sx, float sy, float ox, float oy, float kx, float ky, int index = -1);
	int addq(Quad *quad, float x, float y, float a, float sx, float sy, float ox, float oy, float kx, float ky, int index = -1);
	// Only the count goes back to 0; the buffer, the colour and the attached meshes stay.
	void clear() { next = 0; }
	void flush();

	// Stored vertices keep the texture coordinates they were written with.
	void setTexture(Texture *newtexture) { texture.set(newtexture); }
	Texture *getTexture() const { return texture.get(); }

	void setColor(const Color &c);
	void setColor();
	const Color *getColor() const { return color.get(); }

	int getCount() const { return next; }
	int getBufferSize() const { return size; }
	void setBufferSize(int newsize);

	void attachAttribute(const std::string &name, Mesh *mesh);

	void draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) override;

private:
	struct AttachedAttribute
	{
		StrongRef<Mesh> mesh;
		int index;
	};

	void addv(const Vertex *v, const Matrix3 &m, int index);

	StrongRef<Texture> texture;
	int size;
	// The number of sprites in use and the place of the next one, from 0 to size.
	int next;
	// Null while no colour is set.
	std::unique_ptr<Color> color;
	std::unique_ptr<GLBuffer> array_buf;
	std::unique_ptr<QuadIndices> quad_indices;
	std::map<std::string, AttachedAttribute> attached_attributes;
};

} // opengl
} // graphics
} // dido
