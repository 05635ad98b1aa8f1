/*
 * Lets Lua scripts fill, read and configure meshes, converting between Lua numbers and the packed
 * vertex bytes described by the mesh's format. Single vertices pass through the mesh's scratch
 * buffer, single attributes through a small local block, and whole vertex tables through a
 * temporary copy that is written to the mapped buffer once it is complete. Indices are 1-based in
 * Lua and 0-based in the engine, and the helpers at the top of the anonymous namespace do that
 * shift. Engine calls that may throw run inside luax_catchexcept.
 */
#include "wrap_Mesh.h"
#include "Canvas.h"
#include "Image.h"
#include "common/Data.h"
#include "modules/graphics/wrap_Texture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <limits>

namespace dido
{
namespace graphics
{
namespace opengl
{

Mesh *luax_checkmesh(lua_State *L, int idx)
{
	return luax_checktype<Mesh>(L, idx, TYPE_MESH);
}

unsigned char luax_tobyteslow(lua_Number n)
{
	// Truncate, then keep the low 8 bits; NaN and infinities become 0 and
	// huge values saturate before the cast, which would be undefined.
	if (!std::isfinite(n))
		return 0;
	n = std::trunc(n);
	// Just below 2^63 (about 9.22e18), so the cast to int64_t stays in range.
	const lua_Number lim = 9.0e18;
	if (n > lim)
		n = lim;
	else if (n < -lim)
		n = -lim;
	// The mask wraps around instead of clamping: 300 gives 44, and -257 gives 255.
	return (unsigned char) ((int64_t) n & 0xFF);
}

// Reads components values from startidx upwards. startidx may be negative, because nothing is
// pushed here and relative indices keep their meaning. A missing value becomes 255 for a byte and
// 0 for a float, so an omitted colour is opaque white.
char *luax_writeAttributeData(lua_State *L, int startidx, Mesh::DataType type, int components, char *data)
{
	switch (type)
	{
	case Mesh::DATA_BYTE:
		for (int i = 0; i < components; i++)
			*data++ = (char) luax_tobyte(luaL_optnumber(L, startidx + i, 255));
		break;
	case Mesh::DATA_FLOAT:
		for (int i = 0; i < components; i++)
		{
			float f = (float) luaL_optnumber(L, startidx + i, 0);
			// Copied by memcpy because data need not be aligned for a float, for example after an
			// attribute of three bytes.
			memcpy(data, &f, sizeof(float));
			data += sizeof(float);
		}
		break;
	// An unknown type writes nothing and leaves the pointer where it was.
	default:
		break;
	}
	return data;
}

// The reverse of luax_writeAttributeData: pushes components values in order, which the callers
// then return to Lua or count as results.
const char *luax_readAttributeData(lua_State *L, Mesh::DataType type, int components, const char *data)
{
	switch (type)
	{
	case Mesh::DATA_BYTE:
		// Through unsigned char, so a stored 200 comes back as 200 and not as -56 where char is
		// signed.
		for (int i = 0; i < components; i++)
			lua_pushinteger(L, (unsigned char) *data++);
		break;
	case Mesh::DATA_FLOAT:
		for (int i = 0; i < components; i++)
		{
			float f;
			memcpy(&f, data, sizeof(float));
			lua_pushnumber(L, f);
			data += sizeof(float);
		}
		break;
	default:
		break;
	}
	return data;
}

// The dynamic type decides which Lua methods the object gets. A null texture fails both casts and
// ends in the error, so a caller with an optional texture has to test for null first.
void luax_pushtexture(lua_State *L, Texture *texture)
{
	if (dynamic_cast<Canvas *>(texture) != nullptr)
		luax_pushtype(L, TYPE_CANVAS, texture);
	else if (dynamic_cast<Image *>(texture) != nullptr)
		luax_pushtype(L, TYPE_IMAGE, texture);
	else
		luaL_error(L, "Unable to determine texture type.");
}

namespace
{

// A 1-based index from Lua, truncated to unsigned, then made 0-based; 0 (and
// what is below 1, past the range or NaN) wraps to SIZE_MAX, which every
// bounds check rejects.
size_t toIndex(lua_Number n)
{
	// For example 2.7 becomes 2 and then index 1, while 0.5 becomes 0 and wraps. The range test
	// comes before the cast, which is undefined for values that size_t cannot hold.
	size_t i = (std::isfinite(n) && n >= 1 && n < 9.0e18) ? (size_t) n : 0;
	return i - 1;
}

size_t checkIndex(lua_State *L, int idx)
{
	return toIndex(luaL_checknumber(L, idx));
}

// An attribute index: past the int range becomes -1, which is rejected too.
int checkAttributeIndex(lua_State *L, int idx)
{
	size_t i = checkIndex(L, idx);
	// The wrapped SIZE_MAX fails this comparison as well, so an invalid index also ends as -1.
	return i < (size_t) std::numeric_limits<int>::max() ? (int) i : -1;
}

// A vertex map value: past the uint32 range stays out of range.
uint32_t checkMapValue(lua_State *L, int idx)
{
	size_t i = checkIndex(L, idx);
	return i < std::numeric_limits<uint32_t>::max() ? (uint32_t) i : std::numeric_limits<uint32_t>::max();
}

// Like checkIndex, but a missing or nil argument means the first vertex, index 0.
size_t startIndex(lua_State *L, int idx)
{
	return toIndex(luaL_optnumber(L, idx, 1));
}

// What luaL_optnumber reads, in one API call when the value is a number
// other than 0 (lua_tonumber also answers 0 for what is no number): a vertex
// table of thousands of vertices reads every component this way.
inline lua_Number optComponent(lua_State *L, int idx, lua_Number def)
{
	lua_Number n = lua_tonumber(L, idx);
	// A real 0 and the string "0" pass lua_isnumber and are returned as they are. Nil takes the
	// default, and anything else goes to luaL_checknumber, which raises the error.
	if (n == 0 && !lua_isnumber(L, idx))
		return lua_isnoneornil(L, idx) ? def : luaL_checknumber(L, idx);
	return n;
}

// The default format's layout (two floats, two floats, four bytes), by
// types and counts: names do not change the bytes.
bool isStandardLayout(const std::vector<Mesh::AttribFormat> &f)
{
	return f.size() == 3 && f[0].type == Mesh::DATA_FLOAT && f[0].components == 2 && f[1].type == Mesh::DATA_FLOAT
		&& f[1].components == 2 && f[2].type == Mesh::DATA_BYTE && f[2].components == 4;
}

// One vertex of that layout from the vertex table on the top of the stack,
// its 8 components pushed above it, unrolled.
char *readStandardVertex(lua_State *L, char *out)
{
	// The vertex table sinks by one slot with each push, hence -1 to -8. Afterwards the components
	// lie at -8 (the first) to -1 (the last), and the caller pops them.
	lua_rawgeti(L, -1, 1);
	lua_rawgeti(L, -2, 2);
	lua_rawgeti(L, -3, 3);
	lua_rawgeti(L, -4, 4);
	lua_rawgeti(L, -5, 5);
	lua_rawgeti(L, -6, 6);
	lua_rawgeti(L, -7, 7);
	lua_rawgeti(L, -8, 8);
	Vertex v;
	v.x = (float) optComponent(L, -8, 0);
	v.y = (float) optComponent(L, -7, 0);
	v.s = (float) optComponent(L, -6, 0);
	v.t = (float) optComponent(L, -5, 0);
	v.r = luax_tobyte(optComponent(L, -4, 255));
	v.g = luax_tobyte(optComponent(L, -3, 255));
	v.b = luax_tobyte(optComponent(L, -2, 255));
	v.a = luax_tobyte(optComponent(L, -1, 255));
	// Relies on Vertex having exactly the byte layout that isStandardLayout tests for; a change to
	// one must be made in the other.
	memcpy(out, &v, sizeof(Vertex));
	return out + sizeof(Vertex);
}

// Replaces a run of vertices beginning at argument 3, either from the raw bytes of a Data object
// or from a table of vertex tables. The two differ on excess input: bytes that do not fit are
// dropped, too many table entries are an error.
int w_Mesh_setVertices(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	size_t start = startIndex(L, 3);
	size_t count = t->getVertexCount();
	size_t stride = t->getVertexStride();

	// Also catches the SIZE_MAX of an invalid index and any start on an empty mesh. From here on
	// count - start is at least 1 and cannot wrap.
	if (start >= count)
		return luaL_error(L, "Invalid vertex start index (must be between 1 and %d)", (int) count);

	if (luax_istype(L, 2, TYPE_DATA))
	{
		Data *d = luax_totype<Data>(L, 2, TYPE_DATA);
		// With 10 vertices of 20 bytes and start 4 there is room for 6 * 20 = 120 bytes; a shorter
		// Data object lowers that to its own size.
		size_t bytes = std::min((count - start) * stride, d->getSize());
		luax_catchexcept(L, [&]() {
			char *dst = (char *) t->mapVertexData();
			memcpy(dst + start * stride, d->getData(), bytes);
			// Takes the byte offset and length of the part that was written, not of the whole
			// mapping.
			t->unmapVertexData(start * stride, bytes);
		});
		return 0;
	}

	luaL_checktype(L, 2, LUA_TTABLE);
	size_t n = luax_objlen(L, 2);
	if (start + n > count)
		return luaL_error(L, "Too many vertices (expected at most %d, got %d)", (int) (count - start), (int) n);

	// Each component's kind once, so the loop over the vertices (often
	// thousands a frame) needs no walk over the format.
	std::vector<char> isbyte;
	// The standard format gives 0, 0, 0, 0, 1, 1, 1, 1.
	for (const Mesh::AttribFormat &f : t->getVertexFormat())
		for (int c = 0; c < f.components; c++)
			isbyte.push_back(f.type == Mesh::DATA_BYTE ? 1 : 0);
	int ncomponents = (int) isbyte.size();
	bool standard = isStandardLayout(t->getVertexFormat());

	// Read into a copy first: a bad element raises a Lua error, which must
	// not leave the buffer half written. Not value-initialised: every byte
	// is written below.
	size_t size = n * stride;
	// An empty table still gets one byte allocated; the loop and the copy then do nothing.
	std::unique_ptr<char[]> bytes(new char[size > 0 ? size : 1]);
	char *out = bytes.get();
	for (size_t i = 0; i < n; i++)
	{
		lua_rawgeti(L, 2, (int) i + 1);
		if (lua_type(L, -1) != LUA_TTABLE)
			luaL_checktype(L, -1, LUA_TTABLE);
		if (standard)
			out = readStandardVertex(L, out);
		else
		{
			// After c - 1 pushes the vertex table is at -c, so this index follows it down.
			for (int c = 1; c <= ncomponents; c++)
				lua_rawgeti(L, -c, c);
			const char *kind = isbyte.data();
			for (int c = 0; c < ncomponents; c++)
			{
				// Component 0 is the deepest: with 6 components the indices run from -6 to -1.
				int idx = c - ncomponents;
				if (kind[c])
					*out++ = (char) luax_tobyte(optComponent(L, idx, 255));
				else
				{
					float f = (float) optComponent(L, idx, 0);
					memcpy(out, &f, sizeof(float));
					out += sizeof(float);
				}
			}
		}
		// Removes the components and the vertex table. This also fits the standard path, where
		// ncomponents is 8, and keeps the stack from growing with the vertex count.
		lua_pop(L, ncomponents + 1);
	}

	luax_catchexcept(L, [&]() {
		char *dst = (char *) t->mapVertexData();
		memcpy(dst + start * stride, bytes.get(), size);
		t->unmapVertexData(start * stride, size);
	});
	return 0;
}

// Accepts the components either in one flat table or as separate arguments from 3 on, packs them
// into the scratch buffer and hands that to the mesh. Components left out take the defaults of
// luax_writeAttributeData; they do not keep the vertex's old values.
int w_Mesh_setVertex(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	size_t index = checkIndex(L, 2);
	const std::vector<Mesh::AttribFormat> &format = t->getVertexFormat();
	char *out = (char *) t->getVertexScratchBuffer();

	if (lua_istable(L, 3))
	{
		// Position in the flat table, running on across attributes: with 2, 2 and 4 components
		// they start at 1, 3 and 5.
		int n = 1;
		for (const Mesh::AttribFormat &f : format)
		{
			for (int c = 0; c < f.components; c++)
				lua_rawgeti(L, 3, n + c);
			// The values just pushed are the top f.components slots, so the first of them is at
			// -f.components.
			out = luax_writeAttributeData(L, -f.components, f.type, f.components, out);
			lua_pop(L, f.components);
			n += f.components;
		}
	}
	else
	{
		int idx = 3;
		for (const Mesh::AttribFormat &f : format)
		{
			out = luax_writeAttributeData(L, idx, f.type, f.components, out);
			idx += f.components;
		}
	}

	// Asks for the buffer again because out has moved past the end of the vertex.
	luax_catchexcept(L, [&]() { t->setVertex(index, t->getVertexScratchBuffer(), t->getVertexStride()); });
	return 0;
}

int w_Mesh_getVertex(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	size_t index = checkIndex(L, 2);
	// Must come before the loop below, which decodes whatever the scratch buffer holds.
	luax_catchexcept(L, [&]() { t->getVertex(index, t->getVertexScratchBuffer(), t->getVertexStride()); });

	const char *in = (const char *) t->getVertexScratchBuffer();
	int n = 0;
	for (const Mesh::AttribFormat &f : t->getVertexFormat())
	{
		in = luax_readAttributeData(L, f.type, f.components, in);
		n += f.components;
	}
	return n;
}

int w_Mesh_setVertexAttribute(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	size_t vi = checkIndex(L, 2);
	int ai = checkAttributeIndex(L, 3);

	int components = 0;
	Mesh::DataType type = Mesh::DATA_FLOAT;
	// Comes before the arguments are read, since the type and count decide how many there are and
	// how they are packed.
	luax_catchexcept(L, [&]() { type = t->getAttributeInfo(ai, components); });

	// Room for four floats, the largest attribute written here. It starts zeroed, so with two
	// floats the last 8 of the 16 bytes are 0.
	char block[16] = {};
	luax_writeAttributeData(L, 4, type, std::min(components, 4), block);
	luax_catchexcept(L, [&]() { t->setVertexAttribute(vi, ai, block, sizeof(block)); });
	return 0;
}

int w_Mesh_getVertexAttribute(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	size_t vi = checkIndex(L, 2);
	int ai = checkAttributeIndex(L, 3);

	int components = 0;
	Mesh::DataType type = Mesh::DATA_FLOAT;
	char block[16] = {};
	// The block holds raw bytes; the type and count fetched with it tell how to turn them into Lua
	// numbers.
	luax_catchexcept(L, [&]() {
		t->getVertexAttribute(vi, ai, block, sizeof(block));
		type = t->getAttributeInfo(ai, components);
	});

	luax_readAttributeData(L, type, components, block);
	return components;
}

int w_Mesh_getVertexCount(lua_State *L)
{
	lua_pushinteger(L, (lua_Integer) luax_checkmesh(L, 1)->getVertexCount());
	return 1;
}

// Returns a list with one {name, type, components} entry for each attribute, in format order.
int w_Mesh_getVertexFormat(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	const std::vector<Mesh::AttribFormat> &format = t->getVertexFormat();
	lua_createtable(L, (int) format.size(), 0);
	for (size_t i = 0; i < format.size(); i++)
	{
		const char *tname = nullptr;
		if (!Mesh::getConstant(format[i].type, tname))
			return luaL_error(L, "Unknown vertex attribute data type.");
		lua_createtable(L, 3, 0);
		lua_pushstring(L, format[i].name.c_str());
		lua_rawseti(L, -2, 1);
		lua_pushstring(L, tname);
		lua_rawseti(L, -2, 2);
		lua_pushinteger(L, format[i].components);
		lua_rawseti(L, -2, 3);
		// Stores the finished entry, which is on top, into the outer list below it, and pops it.
		lua_rawseti(L, -2, (int) i + 1);
	}
	return 1;
}

int w_Mesh_setAttributeEnabled(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	const char *name = luaL_checkstring(L, 2);
	// A missing third argument counts as false and so disables the attribute.
	bool enable = lua_toboolean(L, 3) != 0;
	luax_catchexcept(L, [&]() { t->setAttributeEnabled(name, enable); });
	return 0;
}

int w_Mesh_isAttributeEnabled(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	const char *name = luaL_checkstring(L, 2);
	bool enabled = false;
	luax_catchexcept(L, [&]() { enabled = t->isAttributeEnabled(name); });
	lua_pushboolean(L, enabled);
	return 1;
}

int w_Mesh_attachAttribute(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	const char *name = luaL_checkstring(L, 2);
	Mesh *other = luax_checkmesh(L, 3);
	luax_catchexcept(L, [&]() { t->attachAttribute(name, other); });
	return 0;
}

int w_Mesh_flush(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	luax_catchexcept(L, [&]() { t->flush(); });
	return 0;
}

// Takes nil, a table of indices or the indices as separate arguments. Nil calls the overload
// without a map, whereas an empty table passes on a map with no entries.
int w_Mesh_setVertexMap(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);

	if (lua_isnoneornil(L, 2))
	{
		t->setVertexMap();
		return 0;
	}

	std::vector<uint32_t> map;
	if (lua_istable(L, 2))
	{
		size_t n = luax_objlen(L, 2);
		map.reserve(luax_reservelen(n));
		for (size_t i = 0; i < n; i++)
		{
			lua_rawgeti(L, 2, (int) i + 1);
			// Checked while still on the stack; a value that is no number raises a Lua error
			// before the mesh has been touched.
			map.push_back(checkMapValue(L, -1));
			lua_pop(L, 1);
		}
	}
	else
	{
		int top = lua_gettop(L);
		for (int i = 2; i <= top; i++)
			map.push_back(checkMapValue(L, i));
	}

	luax_catchexcept(L, [&]() { t->setVertexMap(map); });
	return 0;
}

int w_Mesh_getVertexMap(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	std::vector<uint32_t> map;
	// False means that there is no map, reported as nil to keep it apart from an empty map.
	if (!t->getVertexMap(map))
	{
		lua_pushnil(L);
		return 1;
	}
	lua_createtable(L, (int) map.size(), 0);
	for (size_t i = 0; i < map.size(); i++)
	{
		// Back to the 1-based indices that setVertexMap accepts.
		lua_pushinteger(L, (lua_Integer) map[i] + 1);
		lua_rawseti(L, -2, (int) i + 1);
	}
	return 1;
}

int w_Mesh_setTexture(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	if (lua_isnoneornil(L, 2))
		t->setTexture();
	else
		t->setTexture(luax_checktexture(L, 2));
	return 0;
}

int w_Mesh_getTexture(lua_State *L)
{
	Texture *tex = luax_checkmesh(L, 1)->getTexture();
	// Returns no value at all; luax_pushtexture would raise an error for null.
	if (tex == nullptr)
		return 0;
	luax_pushtexture(L, tex);
	return 1;
}

int w_Mesh_setDrawMode(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	const char *str = luaL_checkstring(L, 2);
	Mesh::DrawMode mode;
	if (!Mesh::getConstant(str, mode))
		return luaL_error(L, "Invalid mesh draw mode: %s", str);
	t->setDrawMode(mode);
	return 0;
}

int w_Mesh_getDrawMode(lua_State *L)
{
	const char *str = nullptr;
	if (!Mesh::getConstant(luax_checkmesh(L, 1)->getDrawMode(), str))
		return luaL_error(L, "Unknown mesh draw mode.");
	lua_pushstring(L, str);
	return 1;
}

// Turns a 1-based bound into a 0-based one: 5 gives 4, and both 0 and 0.9 give -1. The test
// precedes the cast, so the int conversion cannot overflow.
int rangeBound(lua_State *L, int idx)
{
	lua_Number n = std::trunc(luaL_checknumber(L, idx));
	// Out-of-range bounds become -1, which the engine rejects.
	if (!std::isfinite(n) || n < 0 || n > 2147483647.0)
		return -1;
	return (int) n - 1;
}

int w_Mesh_setDrawRange(lua_State *L)
{
	Mesh *t = luax_checkmesh(L, 1);
	// Nil in argument 2 selects the overload without bounds; otherwise both bounds are required.
	if (lua_isnoneornil(L, 2))
		t->setDrawRange();
	else
	{
		int min = rangeBound(L, 2);
		int max = rangeBound(L, 3);
		luax_catchexcept(L, [&]() { t->setDrawRange(min, max); });
	}
	return 0;
}

int w_Mesh_getDrawRange(lua_State *L)
{
	int min = 0, max = 0;
	// Without a range there are no results. Otherwise both bounds are shifted back, so 1 and 4 are
	// reported as 2 and 5.
	if (!luax_checkmesh(L, 1)->getDrawRange(min, max))
		return 0;
	lua_pushinteger(L, min + 1);
	lua_pushinteger(L, max + 1);
	return 2;
}

// The names under which scripts see the functions; the null pair ends the list.
const luaL_Reg w_Mesh_functions[] =
{
	{"setVertices", w_Mesh_setVertices},
	{"setVertex", w_Mesh_setVertex},
	{"getVertex", w_Mesh_getVertex},
	{"setVertexAttribute", w_Mesh_setVertexAttribute},
	{"getVertexAttribute", w_Mesh_getVertexAttribute},
	{"getVertexCount", w_Mesh_getVertexCount},
	{"getVertexFormat", w_Mesh_getVertexFormat},
	{"setAttributeEnabled", w_Mesh_setAttributeEnabled},
	{"isAttributeEnabled", w_Mesh_isAttributeEnabled},
	{"attachAttribute", w_Mesh_attachAttribute},
	{"flush", w_Mesh_flush},
	{"setVertexMap", w_Mesh_setVertexMap},
	{"getVertexMap", w_Mesh_getVertexMap},
	{"setTexture", w_Mesh_setTexture},
	{"getTexture", w_Mesh_getTexture},
	{"setDrawMode", w_Mesh_setDrawMode},
	{"getDrawMode", w_Mesh_getDrawMode},
	{"setDrawRange", w_Mesh_setDrawRange},
	{"getDrawRange", w_Mesh_getDrawRange},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_mesh(lua_State *L)
{
	return luax_register_type(L, TYPE_MESH, "Mesh", w_Mesh_functions, nullptr);
}

} // opengl
} // graphics
} // dido
