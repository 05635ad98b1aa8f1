/*
 * Keeps sprites as transformed vertices in a mapped buffer and draws those in use with one submit.
 * add() and addq() build a matrix and hand it to addv(), which writes four vertices and marks
 * their bytes as modified; draw() calls flush() to unmap the buffer before it gathers the
 * attribute arrays. Positions and colours are fixed when a sprite is written, while the texture,
 * the attached meshes and the transform of the whole batch are taken at draw time.
 */
#include "SpriteBatch.h"
#include "common/Exception.h"
#include "common/assertion.h"
#include "common/memory.h"

#include <algorithm>

namespace dido
{
namespace graphics
{
namespace opengl
{

static const size_t SPRITE_BYTES = sizeof(Vertex) * 4;

// A size no device could hold is refused before anything is made: each
// sprite is in the vertex buffer (its copy and the GL buffer) and the indices.
static void checkMemory(int sprites)
{
	if (!fitsInMemory((size_t) sprites, SPRITE_BYTES * 2 + QuadIndices::MEMORY_PER_QUAD))
		throw Exception("Out of memory.");
}

SpriteBatch::SpriteBatch(Texture *t, int n, Mesh::Usage usage)
	: texture(t)
	, size(n)
	, next(0)
{
	if (n <= 0)
		throw Exception("Invalid SpriteBatch size.");
	checkMemory(n);

	// The indices depend on the capacity alone, so only setBufferSize() has to make them again.
	quad_indices.reset(new QuadIndices((size_t) n));
	array_buf.reset(new GLBuffer(SPRITE_BYTES * (size_t) n, nullptr, GL_ARRAY_BUFFER, Mesh::getGLBufferUsage(usage),
		GLBuffer::MAP_EXPLICIT_RANGE_MODIFY));
}

SpriteBatch::~SpriteBatch()
{
}

int SpriteBatch::add(float x, float y, float a, float sx, float sy, float ox, float oy, float kx, float ky, int index)
{
	// Index -1 appends and needs a free place; another index overwrites in place and leaves the
	// count as it is.
	if ((index == -1 && next >= size) || index < -1 || index >= size)
		return -1;

	Matrix3 t(x, y, a, sx, sy, ox, oy, kx, ky);
	addv(texture->getVertices(), t, index == -1 ? next : index);

	// The count moves after the write, so an addv() that throws leaves the batch as long as it
	// was.
	if (index == -1)
		return next++;
	return index;
}

int SpriteBatch::addq(Quad *quad, float x, float y, float a, float sx, float sy, float ox, float oy, float kx, float ky, int index)
{
	// Only sprites in use may be replaced by quads.
	if ((index == -1 && next >= size) || index < -1 || index >= next)
		return -1;

	Matrix3 t(x, y, a, sx, sy, ox, oy, kx, ky);
	addv(quad->getVertices(), t, index == -1 ? next : index);

	if (index == -1)
		return next++;
	return index;
}

void SpriteBatch::addv(const Vertex *v, const Matrix3 &m, int index)
{
	DIDO_ASSERT(index >= 0 && index < size, "a sprite is written inside the batch");
	GLBuffer::Bind bind(*array_buf);
	// Sprite 3 begins at vertex 12: this pointer counts vertices, while the range marked below
	// counts bytes.
	Vertex *sprite = (Vertex *) array_buf->map() + (size_t) index * 4;

	const float *e = m.getElements();
	for (int i = 0; i < 4; i++)
	{
		// The whole vertex is copied for its texture coordinates and colour, then x and y are
		// replaced. Both are computed from v, so the new x does not enter the new y.
		sprite[i] = v[i];
		// Elements 6 and 7 are the translation: with a scale of 2 and a move to (10, 20), the
		// corner (3, 4) lands on (16, 28).
		sprite[i].x = e[0] * v[i].x + e[3] * v[i].y + e[6];
		sprite[i].y = e[1] * v[i].x + e[4] * v[i].y + e[7];
	}
	// The colour is baked into the sprite, so a later setColor() affects only sprites written
	// after it.
	if (const Color *c = color.get())
	{
		for (int i = 0; i < 4; i++)
		{
			sprite[i].r = c->r;
			sprite[i].g = c->g;
			sprite[i].b = c->b;
			sprite[i].a = c->a;
		}
	}
	array_buf->setMappedRangeModified((size_t) index * SPRITE_BYTES, SPRITE_BYTES);
}

void SpriteBatch::flush()
{
	GLBuffer::Bind bind(*array_buf);
	array_buf->unmap();
}

void SpriteBatch::setColor(const Color &c)
{
	if (!color)
		color.reset(new Color(c));
	else
		*color = c;
}

void SpriteBatch::setColor()
{
	// Without a colour draw() leaves out the colour array, even for sprites that were written with
	// one.
	color.reset();
}

void SpriteBatch::setBufferSize(int newsize)
{
	if (newsize <= 0)
		throw Exception("Invalid SpriteBatch size.");
	if (newsize == size)
		return;
	checkMemory(newsize);

	const char *old = (const char *) array_buf->map();
	// Shrinking cuts off the last sprites: with 10 in use and a new size of 4, 4 are copied and
	// the count becomes 4.
	int kept = std::min(next, newsize);

	// Everything new is made before anything old is let go.
	std::unique_ptr<GLBuffer> newbuf(new GLBuffer(SPRITE_BYTES * (size_t) newsize, nullptr, array_buf->getTarget(),
		array_buf->getUsage(), GLBuffer::MAP_EXPLICIT_RANGE_MODIFY));
	std::unique_ptr<QuadIndices> newindices(new QuadIndices((size_t) newsize));

	{
		GLBuffer::Bind bind(*newbuf);
		newbuf->map();
		if (kept > 0)
			newbuf->fill(0, SPRITE_BYTES * (size_t) kept, old);
	}

	array_buf = std::move(newbuf);
	quad_indices = std::move(newindices);
	size = newsize;
	next = kept;
}

void SpriteBatch::attachAttribute(const std::string &name, Mesh *mesh)
{
	// Measured against the capacity, not the sprites in use, so that sprites added later have
	// values too: a batch of 100 needs 400 vertices.
	if (mesh->getVertexCount() < (size_t) size * 4)
		throw Exception("Mesh has too few vertices to be attached to this SpriteBatch (at least %d vertices are required)", size * 4);

	int index = mesh->getAttributeIndex(name);
	if (index < 0)
		throw Exception("The specified mesh does not have a vertex attribute named '%s'", name.c_str());

	AttachedAttribute a;
	a.mesh.set(mesh);
	a.index = index;
	// The same name again replaces the earlier mesh.
	attached_attributes[name] = std::move(a);
}

void SpriteBatch::draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	if (next == 0)
		return;

	DebugGroup group("SpriteBatch draw");

	// What was written goes up before the draw reads it.
	flush();

	GLuint buffer = array_buf->getHandle();
	std::vector<OpenGL::Submit::Attribute> arrays = {
		{ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), buffer, array_buf->getPointer(offsetof(Vertex, x))},
		{ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), buffer, array_buf->getPointer(offsetof(Vertex, s))},
	};
	if (color)
		arrays.push_back({ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), buffer, array_buf->getPointer(offsetof(Vertex, r))});

	for (auto &it : attached_attributes)
	{
		Mesh *mesh = it.second.mesh.get();
		// Checked again because setBufferSize() may have grown the batch since the mesh was
		// attached.
		if (mesh->getVertexCount() < (size_t) size * 4)
			throw Exception("Mesh with attribute '%s' attached to this SpriteBatch has too few vertices", it.first.c_str());

		OpenGL::Submit::Attribute a;
		if (mesh->attributeForShaderInput(it.second.index, it.first, a))
			arrays.push_back(a);
	}

	OpenGL::Submit::Range range = {texture->getHandle(), 0, (size_t) next};
	gl.submit(OpenGL::Submit::ofQuads(arrays.data(), arrays.size(), quad_indices.get(), &range, 1,
		Affine2D(x, y, angle, sx, sy, ox, oy, kx, ky)));
}

} // opengl
} // graphics
} // dido
