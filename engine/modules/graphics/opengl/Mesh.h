/*
 * Declares a mesh whose vertex layout is chosen at run time, together with the calls that edit,
 * index and draw it. Vertices are addressed by vertex index, and single attributes by vertex index
 * plus attribute index, while shader inputs and lent attributes go by name. Vertex data sits
 * behind vbo and an optional vertex map behind ibo, with counts, stride and index type held beside
 * them. Draw mode, range and texture are separate settings, so they can change without a new
 * vertex layout.
 */
#pragma once

#include "GLBuffer.h"
#include "common/StringMap.h"
#include "common/StrongRef.h"
#include "modules/graphics/Drawable.h"
#include "modules/graphics/Texture.h"
#include "modules/graphics/Vertex.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

// A drawable over a game-defined interleaved vertex layout, with an optional
// vertex map, texture and draw range; attributes are bound to shader inputs by
// name, and may be lent by another mesh.
class Mesh : public Drawable
{
public:
	// The closing MAX_ENUM value sizes the StringMap of each enum below, so a new value goes
	// before it and needs an entry in the matching table.
	enum Usage { USAGE_STREAM, USAGE_DYNAMIC, USAGE_STATIC, USAGE_MAX_ENUM };
	enum DrawMode { DRAWMODE_FAN, DRAWMODE_STRIP, DRAWMODE_TRIANGLES, DRAWMODE_POINTS, DRAWMODE_MAX_ENUM };
	enum DataType { DATA_BYTE, DATA_FLOAT, DATA_MAX_ENUM };

	struct AttribFormat
	{
		std::string name;
		DataType type;
		int components;
	};

	// The mesh pointer is a plain one: copying or erasing an entry changes no reference count by
	// itself, so whoever edits the map must also settle the lender's lifetime.
	struct AttachedAttribute
	{
		Mesh *mesh;
		int index;
		bool enabled;
	};

	Mesh(const std::vector<AttribFormat> &formats, const void *data, size_t datasize, DrawMode mode, Usage usage);
	Mesh(const std::vector<AttribFormat> &formats, int vertexcount, DrawMode mode, Usage usage);
	Mesh(const std::vector<Vertex> &vertices, DrawMode mode, Usage usage);
	Mesh(int vertexcount, DrawMode mode, Usage usage);
	virtual ~Mesh();

	void setVertex(size_t index, const void *data, size_t size);
	size_t getVertex(size_t index, void *out, size_t size);
	void setVertexAttribute(size_t vertindex, int attribindex, const void *data, size_t size);
	size_t getVertexAttribute(size_t vertindex, int attribindex, void *out, size_t size);

	size_t getVertexCount() const { return vertexCount; }
	size_t getVertexStride() const { return vertexStride; }
	const std::vector<AttribFormat> &getVertexFormat() const { return vertexFormat; }
	// One buffer is shared by all callers, and the pointer goes stale when scratch is resized, so
	// use it at once and do not store it.
	unsigned char *getVertexScratchBuffer() { return scratch.data(); }

	DataType getAttributeInfo(int attribindex, int &components) const;
	int getAttributeIndex(const std::string &name) const;

	void *mapVertexData();
	void unmapVertexData(size_t offset, size_t size);
	void flush();

	void setAttributeEnabled(const std::string &name, bool enable);
	bool isAttributeEnabled(const std::string &name) const;
	void attachAttribute(const std::string &name, Mesh *other);
	// The array the current shader reads the attribute from, for a submit;
	// false when the shader has no such input.
	bool attributeForShaderInput(int attribindex, const std::string &name, OpenGL::Submit::Attribute &out);

	void setVertexMap(const std::vector<uint32_t> &map);
	void setVertexMap();
	bool getVertexMap(std::vector<uint32_t> &out) const;
	// Reads elementCount without looking at useIndexBuffer, so it does not tell whether a map is
	// in use.
	size_t getVertexMapCount() const { return elementCount; }

	void setTexture(Texture *texture);
	void setTexture();
	// The pointer is borrowed from the StrongRef; a caller that may outlive the next setTexture
	// needs a reference of its own.
	Texture *getTexture() const { return texture.get(); }

	// Only the stored mode changes. No buffer is touched, so the same vertices can be drawn again
	// under another mode.
	void setDrawMode(DrawMode mode) { drawMode = mode; }
	DrawMode getDrawMode() const { return drawMode; }

	void setDrawRange(int min, int max);
	void setDrawRange();
	bool getDrawRange(int &min, int &max) const;

	void draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) override;

	static std::vector<AttribFormat> getDefaultVertexFormat();

	static GLenum getGLBufferUsage(Usage usage);
	static GLenum getGLDrawMode(DrawMode mode);
	static GLenum getGLDataType(DataType type);
	static GLenum getGLDataTypeFromMax(size_t maxvalue);
	static size_t getGLDataTypeSize(GLenum datatype);

	static bool getConstant(const char *in, Usage &out);
	static bool getConstant(Usage in, const char *&out);
	static bool getConstant(const char *in, DrawMode &out);
	static bool getConstant(DrawMode in, const char *&out);
	static bool getConstant(const char *in, DataType &out);
	static bool getConstant(DataType in, const char *&out);

private:
	void setupAttachedAttributes();
	void calculateAttributeSizes();
	size_t getAttributeOffset(size_t attribindex) const;
	void checkVertexIndex(size_t index) const;
	void checkAttributeIndex(int index) const;
	void releaseAttached();
	// The vertices a draw reads, as [first, last]; false when nothing is drawn.
	void drawnElements(size_t count, size_t &first, size_t &last) const;

	std::vector<AttribFormat> vertexFormat;
	std::vector<size_t> attributeSizes;
	std::unordered_map<std::string, AttachedAttribute> attachedAttributes;

	// A plain pointer, unlike texture, so nothing releases it on its own.
	GLBuffer *vbo = nullptr;
	size_t vertexCount = 0;
	size_t vertexStride = 0;
	std::vector<unsigned char> scratch;

	GLBuffer *ibo = nullptr;
	bool useIndexBuffer = false;
	size_t elementCount = 0;
	// Sixteen-bit indices end at 65535; a map naming vertex 65536 needs a wider type.
	GLenum elementDataType = GL_UNSIGNED_SHORT;
	// The largest index of the current map, so a draw knows what lenders must cover.
	uint32_t maxElement = 0;

	// This and bufferUsage have no default here, so each constructor has to set them.
	DrawMode drawMode;
	GLenum bufferUsage;
	int rangeMin = -1;
	int rangeMax = -1;

	StrongRef<Texture> texture;

	static StringMap<Usage, USAGE_MAX_ENUM>::Entry usageEntries[];
	static StringMap<Usage, USAGE_MAX_ENUM> usages;
	static StringMap<DrawMode, DRAWMODE_MAX_ENUM>::Entry drawModeEntries[];
	static StringMap<DrawMode, DRAWMODE_MAX_ENUM> drawModes;
	static StringMap<DataType, DATA_MAX_ENUM>::Entry dataTypeEntries[];
	static StringMap<DataType, DATA_MAX_ENUM> dataTypes;
};

} // opengl
} // graphics
} // dido
