/*
 * Keeps vertices in one GPU buffer, with an optional second buffer of indices, and draws them with
 * a vertex layout chosen at run time. Construction turns the format list into per-attribute sizes
 * and a stride, and byte offsets into the vertex buffer are computed from these. Writes go into
 * mapped memory and stay pending until a flush unmaps it, which drawing does before it submits. A
 * table keyed by attribute name says which mesh supplies each attribute, so a draw can mix this
 * mesh's data with data borrowed from others.
 */
#include "Mesh.h"
#include "Shader.h"
#include "common/Exception.h"
#include "common/Matrix.h"
#include "common/memory.h"

#include <algorithm>
#include <cstring>

namespace dido
{
namespace graphics
{
namespace opengl
{

// The vertex count comes from the data: with the default 20-byte format, 50 bytes give 2 vertices
// and the last 10 bytes belong to none.
Mesh::Mesh(const std::vector<AttribFormat> &formats, const void *data, size_t datasize, DrawMode mode, Usage usage)
	: vertexFormat(formats), drawMode(mode), bufferUsage(getGLBufferUsage(usage))
{
	setupAttachedAttributes();
	// Must run before the division below, which needs the stride. An empty format list leaves the
	// stride at 0, so the count becomes 0 and the constructor throws.
	calculateAttributeSizes();

	vertexCount = vertexStride > 0 ? datasize / vertexStride : 0;
	elementDataType = getGLDataTypeFromMax(vertexCount);

	if (vertexCount == 0 || datasize < vertexStride)
		throw Exception("Data size is too small for specified vertex attribute formats.");

	vbo = new GLBuffer(datasize, data, GL_ARRAY_BUFFER, bufferUsage, GLBuffer::MAP_EXPLICIT_RANGE_MODIFY);
	scratch.assign(vertexStride, 0);
}

Mesh::Mesh(const std::vector<AttribFormat> &formats, int vertexcount, DrawMode mode, Usage usage)
	: vertexFormat(formats), drawMode(mode), bufferUsage(getGLBufferUsage(usage))
{
	// Tested while still signed: a negative count cast to size_t would become a huge positive one.
	if (vertexcount < 1)
		throw Exception("Invalid number of vertices (%d).", vertexcount);

	vertexCount = (size_t) vertexcount;
	elementDataType = getGLDataTypeFromMax(vertexCount);

	setupAttachedAttributes();
	calculateAttributeSizes();

	if (vertexStride == 0)
		throw Exception("Data size is too small for specified vertex attribute formats.");

	// The buffer checks its own size; this keeps the product from overflowing.
	if (!fitsInMemory(vertexCount, vertexStride))
		throw Exception("Out of memory.");
	size_t bytes = vertexCount * vertexStride;
	vbo = new GLBuffer(bytes, nullptr, GL_ARRAY_BUFFER, bufferUsage, GLBuffer::MAP_EXPLICIT_RANGE_MODIFY);

	{
		// The buffer was created without initial data, so it is zeroed here; a vertex that is
		// never set then reads as zeros instead of undefined bytes.
		GLBuffer::Bind bind(*vbo);
		memset(vbo->map(), 0, bytes);
		vbo->setMappedRangeModified(0, bytes);
		vbo->unmap();
	}

	scratch.assign(vertexStride, 0);
}

// Copies the vertices as raw bytes, so Vertex must have the same memory layout as
// getDefaultVertexFormat: position, texture coordinate, then four colour bytes. An empty vector
// throws in the constructor this delegates to.
Mesh::Mesh(const std::vector<Vertex> &vertices, DrawMode mode, Usage usage)
	: Mesh(getDefaultVertexFormat(), vertices.data(), vertices.size() * sizeof(Vertex), mode, usage)
{
}

Mesh::Mesh(int vertexcount, DrawMode mode, Usage usage)
	: Mesh(getDefaultVertexFormat(), vertexcount, mode, usage)
{
}

Mesh::~Mesh()
{
	delete vbo;
	delete ibo;
	releaseAttached();
}

// Gives back the references taken by attachAttribute. Entries that point to this mesh hold none,
// because a mesh that retained itself could never reach a count of zero.
void Mesh::releaseAttached()
{
	for (auto &kv : attachedAttributes)
	{
		if (kv.second.mesh != this)
			kv.second.mesh->release();
	}
	attachedAttributes.clear();
}

// The stride is 2 * 4 + 2 * 4 + 4 * 1 = 20 bytes.
std::vector<Mesh::AttribFormat> Mesh::getDefaultVertexFormat()
{
	return {
		{"VertexPosition", DATA_FLOAT, 2},
		{"VertexTexCoord", DATA_FLOAT, 2},
		{"VertexColor", DATA_BYTE, 4},
	};
}

// Starts with every attribute supplied by this mesh and enabled. Names are the keys of the table,
// so a repeated name would overwrite the earlier entry and is refused.
void Mesh::setupAttachedAttributes()
{
	for (size_t i = 0; i < vertexFormat.size(); i++)
	{
		const std::string &name = vertexFormat[i].name;
		if (attachedAttributes.count(name) != 0)
			throw Exception("Duplicate vertex attribute name: %s", name.c_str());
		attachedAttributes[name] = {this, (int) i, true};
	}
}

// Attributes are packed in list order with no padding, so the stride is the plain sum of their
// sizes. Byte attributes must come in fours, which keeps every size a multiple of 4 and each
// attribute aligned for floats.
void Mesh::calculateAttributeSizes()
{
	size_t stride = 0;
	attributeSizes.clear();
	for (const AttribFormat &f : vertexFormat)
	{
		if (f.type == DATA_BYTE && f.components != 4)
			throw Exception("byte vertex attributes must have 4 components.");
		if (f.components < 1 || f.components > 4)
			throw Exception("Vertex attributes must have between 1 and 4 components.");

		size_t size = getGLDataTypeSize(getGLDataType(f.type)) * (size_t) f.components;
		attributeSizes.push_back(size);
		stride += size;
	}
	vertexStride = stride;
}

// Sums the sizes of the attributes before this one: in the default format, index 2 (the colour)
// starts at 8 + 8 = 16.
size_t Mesh::getAttributeOffset(size_t attribindex) const
{
	size_t offset = 0;
	for (size_t i = 0; i < attribindex; i++)
		offset += attributeSizes[i];
	return offset;
}

// Indices are zero-based here, but the message adds 1 to report them counted from one.
void Mesh::checkVertexIndex(size_t index) const
{
	if (index >= vertexCount)
		throw Exception("Invalid vertex index: %ld", (long) index + 1);
}

void Mesh::checkAttributeIndex(int index) const
{
	if (index < 0 || index >= (int) vertexFormat.size())
		throw Exception("Invalid vertex attribute index: %d", index + 1);
}

// Data longer than a vertex is cut to the stride, and shorter data leaves the remaining bytes of
// the vertex as they were. The buffer stays mapped afterwards, so several writes can share one
// upload at the next flush.
void Mesh::setVertex(size_t index, const void *data, size_t size)
{
	checkVertexIndex(index);
	size_t offset = index * vertexStride;
	size_t copy = std::min(vertexStride, size);
	char *bytes = (char *) vbo->map();
	memcpy(bytes + offset, data, copy);
	// The buffer was created with MAP_EXPLICIT_RANGE_MODIFY, so every write must report the bytes
	// it touched.
	vbo->setMappedRangeModified(offset, copy);
}

size_t Mesh::getVertex(size_t index, void *out, size_t size)
{
	checkVertexIndex(index);
	size_t copy = std::min(vertexStride, size);
	memcpy(out, vbo->getCopy() + index * vertexStride, copy);
	return copy;
}

// Like setVertex, but within one attribute. For vertex 3, attribute 1 of the default format, the
// write starts at 3 * 20 + 8 = 68 and covers at most 8 bytes.
void Mesh::setVertexAttribute(size_t vertindex, int attribindex, const void *data, size_t size)
{
	checkVertexIndex(vertindex);
	checkAttributeIndex(attribindex);
	size_t offset = vertindex * vertexStride + getAttributeOffset((size_t) attribindex);
	size_t copy = std::min(attributeSizes[attribindex], size);
	char *bytes = (char *) vbo->map();
	memcpy(bytes + offset, data, copy);
	vbo->setMappedRangeModified(offset, copy);
}

// Returns the number of bytes copied, which is smaller than the requested size when the attribute
// is smaller.
size_t Mesh::getVertexAttribute(size_t vertindex, int attribindex, void *out, size_t size)
{
	checkVertexIndex(vertindex);
	checkAttributeIndex(attribindex);
	size_t offset = vertindex * vertexStride + getAttributeOffset((size_t) attribindex);
	size_t copy = std::min(attributeSizes[attribindex], size);
	memcpy(out, vbo->getCopy() + offset, copy);
	return copy;
}

Mesh::DataType Mesh::getAttributeInfo(int attribindex, int &components) const
{
	checkAttributeIndex(attribindex);
	components = vertexFormat[attribindex].components;
	return vertexFormat[attribindex].type;
}

int Mesh::getAttributeIndex(const std::string &name) const
{
	for (size_t i = 0; i < vertexFormat.size(); i++)
	{
		if (vertexFormat[i].name == name)
			return (int) i;
	}
	return -1;
}

// Gives direct access to the vertex bytes. The caller must finish with unmapVertexData and pass
// the byte range it changed, since nothing here tracks writes made through the pointer.
void *Mesh::mapVertexData()
{
	GLBuffer::Bind bind(*vbo);
	return vbo->map();
}

void Mesh::unmapVertexData(size_t offset, size_t size)
{
	GLBuffer::Bind bind(*vbo);
	vbo->setMappedRangeModified(offset, size);
	vbo->unmap();
}

// Ends pending writes to both buffers. Each is bound only inside its own scope, so the vertex
// binding is released before the index buffer is handled.
void Mesh::flush()
{
	{
		GLBuffer::Bind bind(*vbo);
		vbo->unmap();
	}
	if (ibo != nullptr)
	{
		GLBuffer::Bind bind(*ibo);
		ibo->unmap();
	}
}

// Works on the table rather than the format, so borrowed attributes can be switched as well.
void Mesh::setAttributeEnabled(const std::string &name, bool enable)
{
	auto it = attachedAttributes.find(name);
	if (it == attachedAttributes.end())
		throw Exception("Mesh does not have an attached vertex attribute named '%s'", name.c_str());
	it->second.enabled = enable;
}

bool Mesh::isAttributeEnabled(const std::string &name) const
{
	auto it = attachedAttributes.find(name);
	if (it == attachedAttributes.end())
		throw Exception("Mesh does not have an attached vertex attribute named '%s'", name.c_str());
	return it->second.enabled;
}

// Makes another mesh supply the named attribute, replacing any current supplier but keeping the
// enabled state. Passing this mesh restores its own data for that name. Both checks come before
// any change, so a failed call leaves the table and the reference counts untouched.
void Mesh::attachAttribute(const std::string &name, Mesh *other)
{
	if (other != this)
	{
		for (const auto &kv : other->attachedAttributes)
		{
			// Since a mesh with borrowed attributes cannot be lent, two meshes cannot hold
			// references to each other and keep each other alive.
			if (kv.second.mesh != other)
				throw Exception("Cannot attach a Mesh which has attached Meshes of its own.");
		}
	}

	Mesh *oldmesh = nullptr;
	bool enabled = true;
	auto it = attachedAttributes.find(name);
	if (it != attachedAttributes.end())
	{
		oldmesh = it->second.mesh;
		enabled = it->second.enabled;
	}

	int index = other->getAttributeIndex(name);
	if (index < 0)
		throw Exception("The specified mesh does not have a vertex attribute named '%s'", name.c_str());

	// The new reference is taken before the old one is dropped. If the same mesh is attached
	// again, releasing first could destroy it while it is being stored.
	if (other != this)
		other->retain();
	attachedAttributes[name] = {other, index, enabled};

	if (oldmesh != nullptr && oldmesh != this)
		oldmesh->release();
}

// Runs on the mesh that owns the data, which may be a lender, so the stride, buffer and flush are
// that mesh's own. Returns false when the name is neither a built-in attribute nor an input of the
// current shader, and the caller then skips it.
bool Mesh::attributeForShaderInput(int attribindex, const std::string &name, OpenGL::Submit::Attribute &out)
{
	const AttribFormat &format = vertexFormat[attribindex];

	GLint location = -1;
	VertexAttribID builtin;
	if (Shader::getConstant(name.c_str(), builtin))
		location = (GLint) builtin;
	else if (Shader::getCurrent() != nullptr)
		location = Shader::getCurrent()->getAttribLocation(name);

	if (location < 0)
		return false;

	// What was written goes up before the draw reads it.
	flush();
	out.location = (GLuint) location;
	out.components = format.components;
	out.type = getGLDataType(format.type);
	// Normalizing maps bytes 0 to 255 onto 0.0 to 1.0, so a colour byte of 255 reaches the shader
	// as 1.0; floats pass unchanged.
	out.normalized = format.type == DATA_BYTE ? GL_TRUE : GL_FALSE;
	out.stride = (GLsizei) vertexStride;
	out.buffer = vbo->getHandle();
	out.pointer = vbo->getPointer(getAttributeOffset((size_t) attribindex));
	return true;
}

void Mesh::setVertexMap(const std::vector<uint32_t> &map)
{
	// Every value is checked before the buffer is touched, so a bad map
	// leaves the old one in place.
	for (uint32_t v : map)
	{
		if (v >= vertexCount)
			throw Exception("Invalid vertex map value: %d", (int) (v + 1));
	}

	// The width depends on the vertex count, not on the values in the map: 65535 vertices use
	// 2-byte indices, 65536 use 4-byte ones.
	GLenum datatype = getGLDataTypeFromMax(vertexCount);
	size_t elemsize = getGLDataTypeSize(datatype);
	size_t needed = map.size() * elemsize;

	// A buffer that is already large enough is reused, so it can be bigger than the map.
	// elementCount, not the buffer size, tells how many indices are valid.
	if (ibo != nullptr && ibo->getSize() < needed)
	{
		delete ibo;
		ibo = nullptr;
	}
	if (ibo == nullptr && needed > 0)
		ibo = new GLBuffer(needed, nullptr, GL_ELEMENT_ARRAY_BUFFER, bufferUsage);

	useIndexBuffer = true;
	elementCount = map.size();
	maxElement = 0;

	if (ibo != nullptr && !map.empty())
	{
		GLBuffer::Bind bind(*ibo);
		char *bytes = (char *) ibo->map();
		for (size_t i = 0; i < map.size(); i++)
		{
			if (datatype == GL_UNSIGNED_SHORT)
			{
				uint16_t v = (uint16_t) map[i];
				memcpy(bytes + i * 2, &v, 2);
			}
			else
				memcpy(bytes + i * 4, &map[i], 4);
			maxElement = std::max(maxElement, map[i]);
		}
		ibo->unmap();
		elementDataType = datatype;
	}
}

// Only turns indexing off; the index buffer is kept and can be reused by a later map.
void Mesh::setVertexMap()
{
	useIndexBuffer = false;
}

// False means no map is set, while true with an empty result means the map itself is empty.
// Indices are widened to 32 bits whichever width they are stored in.
bool Mesh::getVertexMap(std::vector<uint32_t> &out) const
{
	if (!useIndexBuffer)
		return false;

	out.clear();
	out.reserve(elementCount);
	if (ibo == nullptr || elementCount == 0)
		return true;

	const char *bytes = ibo->getCopy();
	for (size_t i = 0; i < elementCount; i++)
	{
		if (elementDataType == GL_UNSIGNED_SHORT)
		{
			uint16_t v;
			memcpy(&v, bytes + i * 2, 2);
			out.push_back(v);
		}
		else
		{
			uint32_t v;
			memcpy(&v, bytes + i * 4, 4);
			out.push_back(v);
		}
	}
	return true;
}

void Mesh::setTexture(Texture *tex)
{
	texture.set(tex);
}

void Mesh::setTexture()
{
	texture.set(nullptr);
}

// Both ends are zero-based and inclusive, and count indices when a vertex map is in use, otherwise
// vertices. Limits beyond the mesh are accepted here and clamped by drawnElements at draw time.
void Mesh::setDrawRange(int min, int max)
{
	if (min < 0 || max < 0 || min > max)
		throw Exception("Invalid draw range.");
	rangeMin = min;
	rangeMax = max;
}

// -1 marks the range as unset, which setDrawRange can't store because it refuses negative values.
void Mesh::setDrawRange()
{
	rangeMin = rangeMax = -1;
}

bool Mesh::getDrawRange(int &min, int &max) const
{
	if (rangeMin < 0 || rangeMax < 0)
		return false;
	min = rangeMin;
	max = rangeMax;
	return true;
}

// Turns the stored range into inclusive first and last positions. With 10 elements, a range of 2
// to 20 gives 2 and 9. The count must be at least 1, or count - 1 would wrap around; draw ensures
// this by passing the index count only when it is above zero.
void Mesh::drawnElements(size_t count, size_t &first, size_t &last) const
{
	last = count - 1;
	if (rangeMax >= 0 && (size_t) rangeMax < count)
		last = (size_t) rangeMax;
	first = 0;
	if (rangeMin >= 0)
		first = std::min((size_t) rangeMin, last);
}

void Mesh::draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	DebugGroup marker("Mesh draw");

	bool indexed = useIndexBuffer && ibo != nullptr && elementCount > 0;
	size_t first = 0, last = 0;
	drawnElements(indexed ? elementCount : vertexCount, first, last);

	// The largest vertex the draw reads: a lending mesh must hold at least
	// that many, or the GPU would read past its buffer.
	size_t maxvertex = last;
	if (indexed)
	{
		std::vector<uint32_t> map;
		getVertexMap(map);
		maxvertex = 0;
		// Only indices inside the draw range matter: if they are 0, 5 and 2, maxvertex is 5 and a
		// lender needs 6 vertices.
		for (size_t i = first; i <= last; i++)
			maxvertex = std::max(maxvertex, (size_t) map[i]);
	}
	for (const auto &kv : attachedAttributes)
	{
		// This mesh is exempt because setVertexMap has already checked each index against its own
		// vertex count.
		if (kv.second.enabled && kv.second.mesh != this && kv.second.mesh->getVertexCount() <= maxvertex)
			throw Exception("Mesh with attribute '%s' attached to this Mesh has too few vertices", kv.first.c_str());
	}

	std::vector<OpenGL::Submit::Attribute> arrays;
	bool positioned = false;
	for (const auto &kv : attachedAttributes)
	{
		OpenGL::Submit::Attribute a;
		if (!kv.second.enabled || !kv.second.mesh->attributeForShaderInput(kv.second.index, kv.first, a))
			continue;
		arrays.push_back(a);
		positioned = positioned || a.location == ATTRIB_POS;
	}

	// Also reached when VertexPosition is present but disabled, since only attributes that got a
	// location are counted.
	if (!positioned)
		throw Exception("Mesh must have an enabled VertexPosition attribute to be drawn.");

	OpenGL::Submit draw;
	draw.attributes = arrays.data();
	draw.attributeCount = arrays.size();
	draw.primitive = getGLDrawMode(drawMode);
	// Both ends are inclusive, hence the + 1: 2 to 9 is 8 elements. Without a texture the default
	// one is bound.
	OpenGL::Submit::Range range = {texture ? texture->getHandle() : gl.getDefaultTexture(), first, last - first + 1};
	draw.ranges = &range;
	draw.rangeCount = 1;
	draw.transform = Affine2D(x, y, angle, sx, sy, ox, oy, kx, ky);
	if (indexed)
	{
		flush();
		draw.indices = OpenGL::Submit::INDICES_BUFFER;
		draw.indexBuffer = ibo->getHandle();
		draw.indexType = elementDataType;
		draw.indexBase = ibo->getPointer(0);
	}
	gl.submit(draw);
}

GLenum Mesh::getGLBufferUsage(Usage usage)
{
	switch (usage)
	{
	case USAGE_DYNAMIC:
		return GL_DYNAMIC_DRAW;
	case USAGE_STATIC:
		return GL_STATIC_DRAW;
	case USAGE_STREAM:
	default:
		return GL_STREAM_DRAW;
	}
}

GLenum Mesh::getGLDrawMode(DrawMode mode)
{
	switch (mode)
	{
	case DRAWMODE_FAN:
		return GL_TRIANGLE_FAN;
	case DRAWMODE_STRIP:
		return GL_TRIANGLE_STRIP;
	case DRAWMODE_POINTS:
		return GL_POINTS;
	case DRAWMODE_TRIANGLES:
	default:
		return GL_TRIANGLES;
	}
}

GLenum Mesh::getGLDataType(DataType type)
{
	switch (type)
	{
	case DATA_BYTE:
		return GL_UNSIGNED_BYTE;
	case DATA_FLOAT:
		return GL_FLOAT;
	default:
		return 0;
	}
}

// Takes a vertex count and picks the narrowest index type used here.
GLenum Mesh::getGLDataTypeFromMax(size_t maxvalue)
{
	return maxvalue < 65536 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
}

size_t Mesh::getGLDataTypeSize(GLenum datatype)
{
	switch (datatype)
	{
	case GL_UNSIGNED_BYTE:
		return 1;
	case GL_UNSIGNED_SHORT:
		return 2;
	case GL_UNSIGNED_INT:
	case GL_FLOAT:
		return 4;
	default:
		return 0;
	}
}

// The entries must be defined before the map built from them, because statics in one source file
// are initialized in order of definition. The same holds for the two pairs below.
StringMap<Mesh::Usage, Mesh::USAGE_MAX_ENUM>::Entry Mesh::usageEntries[] =
{
	{"stream", USAGE_STREAM},
	{"dynamic", USAGE_DYNAMIC},
	{"static", USAGE_STATIC},
};
StringMap<Mesh::Usage, Mesh::USAGE_MAX_ENUM> Mesh::usages(Mesh::usageEntries);

StringMap<Mesh::DrawMode, Mesh::DRAWMODE_MAX_ENUM>::Entry Mesh::drawModeEntries[] =
{
	{"fan", DRAWMODE_FAN},
	{"strip", DRAWMODE_STRIP},
	{"triangles", DRAWMODE_TRIANGLES},
	{"points", DRAWMODE_POINTS},
};
StringMap<Mesh::DrawMode, Mesh::DRAWMODE_MAX_ENUM> Mesh::drawModes(Mesh::drawModeEntries);

StringMap<Mesh::DataType, Mesh::DATA_MAX_ENUM>::Entry Mesh::dataTypeEntries[] =
{
	{"byte", DATA_BYTE},
	{"float", DATA_FLOAT},
};
StringMap<Mesh::DataType, Mesh::DATA_MAX_ENUM> Mesh::dataTypes(Mesh::dataTypeEntries);

bool Mesh::getConstant(const char *in, Usage &out) { return usages.find(in, out); }
bool Mesh::getConstant(Usage in, const char *&out) { return usages.find(in, out); }
bool Mesh::getConstant(const char *in, DrawMode &out) { return drawModes.find(in, out); }
bool Mesh::getConstant(DrawMode in, const char *&out) { return drawModes.find(in, out); }
bool Mesh::getConstant(const char *in, DataType &out) { return dataTypes.find(in, out); }
bool Mesh::getConstant(DataType in, const char *&out) { return dataTypes.find(in, out); }

} // opengl
} // graphics
} // dido
