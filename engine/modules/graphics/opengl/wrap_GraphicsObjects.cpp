// dido.graphics constructors: newQuad, newImage, newCanvas, newMesh,
// newShader, newFont, newImageFont, newText, newSpriteBatch,
// newParticleSystem, _newVideo (behind the chunk's newVideo) and
// newScreenshot. The objects' methods are in wrap_<Type>.cpp.

#include "wrap_GraphicsInternal.h"
#include "Shader.h"
#include "wrap_Shader.h"
#include "wrap_Image.h"
#include "wrap_Canvas.h"
#include "wrap_Font.h"
#include "wrap_Video.h"
#include "wrap_SpriteBatch.h"
#include "wrap_ParticleSystem.h"
#include "wrap_Mesh.h"
#include "modules/graphics/wrap_Texture.h"
#include "modules/video/wrap_VideoStream.h"
#include "modules/font/Rasterizer.h"
#include "modules/font/wrap_Rasterizer.h"
#include "modules/image/Image.h"
#include "modules/image/ImageData.h"
#include "modules/filesystem/wrap_Filesystem.h"
#include "common/Data.h"
#include "common/intsize.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

// The rule of the window: constructors need a context.
void checkCreated(lua_State *L)
{
	Graphics *g = instance();
	// The null test comes first because isCreated() is called through the pointer. luaL_error
	// never returns, so a constructor that gets past this call can use instance() without testing
	// it again.
	if (g == nullptr || !g->isCreated())
		luaL_error(L, "dido.graphics cannot function without a window!");
}

} // anonymous

// Arguments 1 to 4 are the viewport rectangle, 5 and 6 the reference width and height it is
// measured against. All six are required: luaL_checknumber raises an error on the first one
// missing.
int w_newQuad(lua_State *L)
{
	checkCreated(L);

	Quad::Viewport v;
	v.x = luaL_checknumber(L, 1);
	v.y = luaL_checknumber(L, 2);
	v.w = luaL_checknumber(L, 3);
	v.h = luaL_checknumber(L, 4);
	double sw = luaL_checknumber(L, 5);
	double sh = luaL_checknumber(L, 6);

	Quad *quad = instance()->newQuad(v, sw, sh);
	luax_pushnew(L, TYPE_QUAD, quad);
	return 1;
}

// Argument 1 is either something file data can be got from, a CompressedImageData or an ImageData;
// argument 2 is an optional table of flags. The base level is settled first, then explicit mipmap
// levels are appended, and one newImage call takes the whole list.
int w_newImage(lua_State *L)
{
	checkCreated(L);
	Graphics *g = instance();

	Image::Flags flags;
	if (!lua_isnoneornil(L, 2))
	{
		luaL_checktype(L, 2, LUA_TTABLE);
		const char *name = nullptr;
		// getConstant runs from enum to string here: it fills in the key under which the flag is
		// looked up in the caller's table.
		if (Image::getConstant(Image::FLAG_TYPE_MIPMAPS, name))
			flags.mipmaps = luax_boolflag(L, 2, name, false);
		if (Image::getConstant(Image::FLAG_TYPE_LINEAR, name))
			flags.linear = luax_boolflag(L, 2, name, false);
	}

	// Levels decoded here are ours to release; levels passed as objects are borrowed.
	std::vector<image::ImageData *> data;
	// Just one of the two vectors is ever filled. Argument 1 decides which, and both the mipmap
	// loop and the final newImage call test cdata.empty() to follow that choice.
	std::vector<image::CompressedImageData *> cdata;
	StrongRef<image::ImageData> decodedData;
	StrongRef<image::CompressedImageData> decodedCompressed;

	if (filesystem::luax_cangetfiledata(L, 1))
	{
		image::Image *imagemodule = Module::getInstance<image::Image>(Module::MODULE_IMAGE);
		if (imagemodule == nullptr)
			return luaL_error(L, "Cannot load images without the dido.image module.");

		filesystem::FileData *fdata = filesystem::luax_getfiledata(L, 1);
		// The reference that came with the file data is handed to fref, so it is dropped at the
		// end of this block, once the decoding below is done.
		StrongRef<filesystem::FileData> fref = adopt(fdata);

		luax_catchexcept(L, [&]() {
			if (imagemodule->isCompressed(fdata))
			{
				// The strong reference lives until the function returns, which keeps the raw
				// pointer in the vector valid through newImage.
				decodedCompressed = adopt(imagemodule->newCompressedData(fdata));
				cdata.push_back(decodedCompressed.get());
			}
			else
			{
				decodedData = adopt(imagemodule->newImageData(fdata));
				data.push_back(decodedData.get());
			}
		});
	}
	else if (luax_istype(L, 1, TYPE_COMPRESSED_IMAGE_DATA))
		cdata.push_back(luax_totype<image::CompressedImageData>(L, 1, TYPE_COMPRESSED_IMAGE_DATA));
	else
		data.push_back(luax_checktype<image::ImageData>(L, 1, TYPE_IMAGE_DATA));

	// Explicit levels; converted ones stay on the stack until the image exists.
	if (lua_istable(L, 2))
	{
		// The key read as a flag above may also hold a table of levels. Level 0 is already in the
		// vector, so entry 1 of the table becomes mipmap level 1.
		luax_rawgetfield(L, 2, "mipmaps");
		if (lua_istable(L, -1))
		{
			// An absolute index is needed: each level pushed in the loop stays on the stack, so -1
			// would soon mean something other than the list.
			int list = lua_gettop(L);
			size_t n = luax_objlen(L, list);
			for (size_t i = 1; i <= n; i++)
			{
				lua_rawgeti(L, list, (int) i);
				int idx = lua_gettop(L);
				// Every level must be of the same kind as the base. An entry that is not yet an
				// object of that kind is converted in its stack slot, and the check that follows
				// reads the same slot again.
				if (!cdata.empty())
				{
					if (!luax_istype(L, idx, TYPE_COMPRESSED_IMAGE_DATA))
						luax_convobj(L, idx, "image", "newCompressedData");
					cdata.push_back(luax_checktype<image::CompressedImageData>(L, idx, TYPE_COMPRESSED_IMAGE_DATA));
				}
				else
				{
					if (!luax_istype(L, idx, TYPE_IMAGE_DATA))
						luax_convobj(L, idx, "image", "newImageData");
					data.push_back(luax_checktype<image::ImageData>(L, idx, TYPE_IMAGE_DATA));
				}
			}
		}
	}

	// The result is assigned inside the lambda through a reference capture, so it has to be
	// declared outside and start as null for the test below to mean anything.
	Image *img = nullptr;
	luax_catchexcept(L, [&]() {
		if (!cdata.empty())
			img = g->newImage(cdata, flags);
		else
			img = g->newImage(data, flags);
	});

	if (img == nullptr)
		return luaL_error(L, "Could not load image.");

	luax_pushnew(L, TYPE_IMAGE, img);
	return 1;
}

// All arguments are optional: the size defaults to that of the graphics module, the format to
// "normal" and msaa to 0.
int w_newCanvas(lua_State *L)
{
	checkCreated(L);
	Graphics *g = instance();

	int width = luax_optintsize(L, 1, g->getWidth(), "Cannot create canvas: width of %s pixels is too large for this system.");
	int height = luax_optintsize(L, 2, g->getHeight(), "Cannot create canvas: height of %s pixels is too large for this system.");
	const char *name = luaL_optstring(L, 3, "normal");
	int msaa = luax_optint(L, 4, 0);

	// Left unset until getConstant finds the name; an unknown name leaves through the error before
	// the value is used.
	Canvas::Format format;
	if (!Canvas::getConstant(name, format))
		return luaL_error(L, "Invalid Canvas format: %s", name);

	Canvas *canvas = nullptr;
	luax_catchexcept(L, [&]() { canvas = g->newCanvas(width, height, format, msaa); });

	if (canvas == nullptr)
		return luaL_error(L, "Canvas not created, but no error thrown. I don't even...");

	luax_pushnew(L, TYPE_CANVAS, canvas);
	return 1;
}

namespace
{

// A missing or nil argument means a fan. An unknown name raises a Lua error, so a caller always
// gets a valid mode back.
Mesh::DrawMode checkMeshDrawMode(lua_State *L, int idx)
{
	Mesh::DrawMode mode = Mesh::DRAWMODE_FAN;
	if (!lua_isnoneornil(L, idx))
	{
		const char *str = luaL_checkstring(L, idx);
		if (!Mesh::getConstant(str, mode))
			luaL_error(L, "Invalid mesh draw mode: %s", str);
	}
	return mode;
}

// Same pattern as the draw mode, with dynamic as the default. newSpriteBatch parses its hint
// itself and doesn't go through here.
Mesh::Usage checkMeshUsage(lua_State *L, int idx)
{
	Mesh::Usage usage = Mesh::USAGE_DYNAMIC;
	if (!lua_isnoneornil(L, idx))
	{
		const char *str = luaL_checkstring(L, idx);
		if (!Mesh::getConstant(str, usage))
			luaL_error(L, "Invalid mesh usage hint: %s", str);
	}
	return usage;
}

// Builds a mesh with a caller-defined vertex layout: argument 1 lists the attributes as {name,
// type, components}, argument 2 is a vertex count, a Data object or a table of vertices, 3 and 4
// are draw mode and usage. It leaves the mesh on the stack and returns 1, so w_newMesh can return
// its result directly.
int newCustomMesh(lua_State *L)
{
	Mesh::DrawMode mode = checkMeshDrawMode(L, 3);
	Mesh::Usage usage = checkMeshUsage(L, 4);

	// Looking at entry 1 first also refuses an empty format table, since nil is not a table.
	lua_rawgeti(L, 1, 1);
	if (!lua_istable(L, -1))
		return luaL_argerror(L, 1, "table of tables expected");
	lua_pop(L, 1);

	std::vector<Mesh::AttribFormat> formats;
	size_t nformats = luax_objlen(L, 1);
	for (size_t i = 1; i <= nformats; i++)
	{
		lua_rawgeti(L, 1, (int) i);
		luaL_checktype(L, -1, LUA_TTABLE);
		// Each push moves the entry one slot down, hence -1, -2, -3. Afterwards the name is at -3,
		// the type at -2 and the component count at -1.
		lua_rawgeti(L, -1, 1);
		lua_rawgeti(L, -2, 2);
		lua_rawgeti(L, -3, 3);

		Mesh::AttribFormat f;
		f.name = luaL_checkstring(L, -3);
		const char *tname = luaL_checkstring(L, -2);
		if (!Mesh::getConstant(tname, f.type))
			return luaL_error(L, "Invalid Mesh vertex data type name: %s", tname);
		lua_Number c = luaL_checknumber(L, -1);
		// Converting a double that is NaN or out of int range is undefined, so the value is
		// bounded before the cast. Anything outside becomes 0 and fails the next check: 5000 is
		// reported as 0, while 2.9 is cut to 2 and accepted.
		f.components = (std::isfinite(c) && c > -1000 && c < 1000) ? (int) c : 0;
		if (f.components < 1 || f.components > 4)
			return luaL_error(L, "Number of vertex attribute components must be between 1 and 4 (got %d)", f.components);

		// Three fields plus the entry table itself.
		lua_pop(L, 4);
		formats.push_back(f);
	}

	Mesh *mesh = nullptr;
	// lua_isnumber also accepts a string that reads as a number, so "100" is taken as a vertex
	// count.
	if (lua_isnumber(L, 2))
	{
		int count = luax_checkintsize(L, 2, "Invalid number of vertices (%s).");
		luax_catchexcept(L, [&]() { mesh = new Mesh(formats, count, mode, usage); });
	}
	else if (luax_istype(L, 2, TYPE_DATA))
	{
		// The bytes and their size go to the constructor as they are. There is no table to walk,
		// so this case shares the push at the end with the plain count.
		Data *d = luax_totype<Data>(L, 2, TYPE_DATA);
		luax_catchexcept(L, [&]() { mesh = new Mesh(formats, d->getData(), d->getSize(), mode, usage); });
	}
	else
	{
		luaL_checktype(L, 2, LUA_TTABLE);
		// As with the formats, an empty vertex table is refused here because its first entry is
		// nil.
		lua_rawgeti(L, 2, 1);
		if (!lua_istable(L, -1))
			return luaL_argerror(L, 2, "expected table of tables");
		lua_pop(L, 1);

		// The length is only a border (one of a few spread-out keys can be in
		// the hundreds of millions), so every vertex must be there before the
		// mesh makes room for them all.
		size_t nverts = luax_objlen(L, 2);
		for (size_t i = 0; i < nverts; i++)
		{
			lua_rawgeti(L, 2, (int) i + 1);
			luaL_checktype(L, -1, LUA_TTABLE);
			lua_pop(L, 1);
		}
		luax_catchexcept(L, [&]() { mesh = new Mesh(formats, (int) nverts, mode, usage); });

		// A Lua error below must not leak the half-built mesh: hand it to Lua first.
		luax_pushtype(L, TYPE_MESH, mesh);
		// The push took a reference of its own, so the one from new is given up. The mesh now
		// belongs to Lua and must stay on the stack while the loop below writes through the raw
		// pointer.
		mesh->release();

		for (size_t i = 0; i < nverts; i++)
		{
			lua_rawgeti(L, 2, (int) i + 1);
			luaL_checktype(L, -1, LUA_TTABLE);
			// Running index of the next field in the vertex table. With a 2-component attribute
			// followed by a 4-component one, the first reads fields 1 and 2, then n is 3 and the
			// second reads fields 3 to 6.
			int n = 1;
			for (size_t a = 0; a < formats.size(); a++)
			{
				const Mesh::AttribFormat &f = formats[a];
				// The vertex table sinks one slot with each value pushed, so its index is -1 for
				// the first component, -2 for the second and so on.
				for (int c = 0; c < f.components; c++)
					lua_rawgeti(L, -1 - c, n + c);
				// Room for four components of four bytes each, the component limit being checked
				// above. It is zeroed for each attribute, so bytes a smaller attribute doesn't
				// write are 0 and never left over from the previous one.
				char block[16] = {};
				luax_writeAttributeData(L, -f.components, f.type, f.components, block);
				lua_pop(L, f.components);
				n += f.components;
				luax_catchexcept(L, [&]() { mesh->setVertexAttribute(i, (int) a, block, sizeof(block)); });
			}
			lua_pop(L, 1);
		}
		// One flush after the last vertex, not one per attribute. The pops in the loop are
		// balanced, so the mesh is on top of the stack again for the return.
		luax_catchexcept(L, [&]() { mesh->flush(); });
		return 1;
	}

	luax_pushtype(L, TYPE_MESH, mesh);
	mesh->release();
	return 1;
}

} // anonymous

// Takes two argument layouts. The standard one is (count or vertices, mode, usage); with a format
// table in front, everything shifts by one and newCustomMesh takes over.
int w_newMesh(lua_State *L)
{
	checkCreated(L);

	if (!lua_isnumber(L, 1) && !lua_istable(L, 1))
		return luaL_argerror(L, 1, "table or number expected");

	// A table in first place is ambiguous, so argument 2 decides: a number, table or userdata
	// means that argument 1 is a format. A draw mode name such as "fan" is none of these and leads
	// on to the standard layout.
	if (lua_istable(L, 1) && (lua_isnumber(L, 2) || lua_istable(L, 2) || lua_type(L, 2) == LUA_TUSERDATA))
		return newCustomMesh(L);

	Mesh::DrawMode mode = checkMeshDrawMode(L, 2);
	Mesh::Usage usage = checkMeshUsage(L, 3);

	Mesh *mesh = nullptr;
	if (lua_isnumber(L, 1))
	{
		int count = luax_checkintsize(L, 1, "Invalid number of vertices (%s).");
		luax_catchexcept(L, [&]() { mesh = new Mesh(count, mode, usage); });
	}
	else
	{
		std::vector<Vertex> vertices;
		size_t n = luax_objlen(L, 1);
		// The length of a table with gaps can be far larger than its contents, so the reservation
		// goes through luax_reservelen instead of using n directly. The first missing vertex ends
		// the loop with an error.
		vertices.reserve(luax_reservelen(n));
		for (size_t i = 1; i <= n; i++)
		{
			lua_rawgeti(L, 1, (int) i);
			if (!lua_istable(L, -1))
				return luax_typerror(L, 1, "table of tables");
			// With c - 1 values already pushed, the vertex table is at -c. After eight rounds
			// field 1 is at -8 and field 8 at -1.
			for (int c = 1; c <= 8; c++)
				lua_rawgeti(L, -c, c);
			Vertex v;
			v.x = luax_checkfloat(L, -8);
			v.y = luax_checkfloat(L, -7);
			// The position is required; texture coordinates default to 0 and colour components to
			// 255, so {x, y} alone is a complete vertex.
			v.s = luax_optfloat(L, -6, 0.0f);
			v.t = luax_optfloat(L, -5, 0.0f);
			v.r = luax_tobyte(luaL_optnumber(L, -4, 255));
			v.g = luax_tobyte(luaL_optnumber(L, -3, 255));
			v.b = luax_tobyte(luaL_optnumber(L, -2, 255));
			v.a = luax_tobyte(luaL_optnumber(L, -1, 255));
			// Eight fields and the vertex table.
			lua_pop(L, 9);
			vertices.push_back(v);
		}
		luax_catchexcept(L, [&]() { mesh = new Mesh(vertices, mode, usage); });
	}

	luax_pushtype(L, TYPE_MESH, mesh);
	mesh->release();
	return 1;
}

namespace
{

// A name, a dot and an extension without blanks or semicolons after the dot.
bool looksLikeFileName(const char *s, size_t len)
{
	// Longer text, or text with a line break, is taken for code. "blur.frag" passes; "return
	// a.rgb;" fails on the semicolon after its dot.
	if (len == 0 || len > 255 || memchr(s, '\n', len) != nullptr)
		return false;
	const char *dot = (const char *) memchr(s, '.', len);
	if (dot == nullptr)
		return false;
	// Counted from the first dot to the end. A blank before that dot doesn't matter, so "my
	// blur.frag" still passes as a file name.
	size_t rest = len - (size_t) (dot - s);
	return memchr(dot, ';', rest) == nullptr && memchr(dot, ' ', rest) == nullptr;
}

// A file name argument becomes the file's contents. Text with a zero byte in
// it is no file name: it is code.
void readShaderFile(lua_State *L, int idx)
{
	// A nil argument is left alone, since either of the two shader arguments may be absent.
	if (!lua_isstring(L, idx))
		return;

	size_t length = 0;
	const char *arg = lua_tolstring(L, idx, &length);
	if (memchr(arg, '\0', length) != nullptr)
		return;

	luax_getfunction(L, "filesystem", "isFile");
	lua_pushvalue(L, idx);
	luax_call(L, 1, 1);
	bool isfile = luax_toboolean(L, -1);
	lua_pop(L, 1);

	if (isfile)
	{
		luax_getfunction(L, "filesystem", "read");
		lua_pushvalue(L, idx);
		luax_call(L, 1, 1);
		// Pops the contents into the argument's own slot, so the caller finds the code at the same
		// index whether it was given as text or as a file.
		lua_replace(L, idx);
		return;
	}

	size_t len = 0;
	const char *text = lua_tolstring(L, idx, &len);
	if (looksLikeFileName(text, len))
		luaL_error(L, "Could not open file %s. Does not exist.", text);
}

} // anonymous

// Takes one or two strings, each either code or a file name, in any order. The Lua function
// _shaderCodeToGLSL sorts them into vertex and pixel code, which newShader then compiles.
int w_newShader(lua_State *L)
{
	checkCreated(L);

	// Fixes the stack at two slots: a missing second argument becomes nil and extra ones are
	// dropped, so indices 1 and 2 are valid everywhere below.
	lua_settop(L, 2);

	readShaderFile(L, 1);
	readShaderFile(L, 2);

	// Read after the files are loaded, so these tell whether there is code in each slot. Given two
	// pieces, both a vertex and a pixel shader must come out; given one, a single stage is enough.
	bool s1 = lua_isstring(L, 1) != 0;
	bool s2 = lua_isstring(L, 2) != 0;
	// Called for its error: it reports argument 1 as not being a string.
	if (!s1 && !s2)
		luaL_checkstring(L, 1);

	// GLSL has no zero byte in its character set; drivers would cut the
	// code there or refuse it each in their own way.
	for (int idx = 1; idx <= 2; idx++)
	{
		size_t length = 0;
		const char *code = lua_isstring(L, idx) ? lua_tolstring(L, idx, &length) : nullptr;
		if (code != nullptr && memchr(code, '\0', length) != nullptr)
			return luaL_argerror(L, idx, "shader code cannot hold a zero byte");
	}

	// Returns the vertex code at -2 and the pixel code at -1, or something other than a string for
	// a stage it did not find.
	luax_getfunction(L, "graphics", "_shaderCodeToGLSL");
	lua_pushvalue(L, 1);
	lua_pushvalue(L, 2);
	if (luax_pcall(L, 2, 2) != 0)
		return luaL_error(L, "%s", lua_tostring(L, -1));

	Shader::ShaderSource source;

	if (lua_isstring(L, -2))
		source.vertex = luax_tostring(L, -2);
	else if (s1 && s2)
		return luaL_error(L, "Could not parse vertex shader code (missing 'position' function?)");

	if (lua_isstring(L, -1))
		source.pixel = luax_tostring(L, -1);
	else if (s1 && s2)
		return luaL_error(L, "Could not parse pixel shader code (missing 'effect' function?)");

	if (source.vertex.empty() && source.pixel.empty())
		return luaL_argerror(L, s1 ? 1 : 2, "missing 'position' or 'effect' function?");

	lua_pop(L, 2);

	Shader *shader = nullptr;
	std::string error;
	// Caught by hand and not with luax_catchexcept, because the message has to go through a Lua
	// function before it is raised. The text is copied out, as the exception object is gone once
	// the handler ends.
	try
	{
		shader = instance()->newShader(source);
	}
	catch (const std::exception &e)
	{
		error = e.what();
	}

	if (shader == nullptr)
	{
		// Compiler messages in a readable form, or as the driver gave them.
		luax_getfunction(L, "graphics", "_transformGLSLErrorMessages");
		luax_pushstring(L, error);
		luax_pcall(L, 1, 1);
		return lua_error(L);
	}

	luax_pushnew(L, TYPE_SHADER, shader);
	return 1;
}

int w_newFont(lua_State *L)
{
	checkCreated(L);

	// Anything but a rasterizer goes through dido.font.newRasterizer first.
	if (!luax_istype(L, 1, TYPE_RASTERIZER))
	{
		// Every argument is passed on, so newFont(file, 14) calls newRasterizer with both. The
		// result takes the place of argument 1, where it is read below.
		std::vector<int> idxs;
		for (int i = 0; i < lua_gettop(L); i++)
			idxs.push_back(i + 1);
		luax_convobj(L, idxs.data(), (int) idxs.size(), "font", "newRasterizer");
	}

	font::Rasterizer *rasterizer = luax_checktype<font::Rasterizer>(L, 1, TYPE_RASTERIZER);

	Font *font = nullptr;
	luax_catchexcept(L, [&]() { font = instance()->newFont(rasterizer, Texture::getDefaultFilter()); });
	luax_pushnew(L, TYPE_FONT, font);
	return 1;
}

int w_newImageFont(lua_State *L)
{
	checkCreated(L);

	Texture::Filter filter = Texture::getDefaultFilter();

	// An Image lends its pixels and its filter to the font.
	if (luax_istype(L, 1, TYPE_IMAGE))
	{
		Image *image = luax_checkimage(L, 1);
		// An image without ImageData levels was made from compressed data and has no pixels to cut
		// glyphs from.
		const auto &levels = image->getImageData();
		if (levels.empty())
			return luaL_argerror(L, 1, "Image must not be compressed.");
		filter = image->getFilter();
		// The base level replaces the Image as argument 1, so the conversion below sees plain
		// ImageData.
		luax_pushtype(L, TYPE_IMAGE_DATA, levels[0].get());
		lua_replace(L, 1);
	}

	if (!luax_istype(L, 1, TYPE_RASTERIZER))
	{
		// The glyph string is needed to build a rasterizer, but not when one was passed in
		// ready-made.
		luaL_checkstring(L, 2);

		std::vector<int> idxs;
		for (int i = 0; i < lua_gettop(L); i++)
			idxs.push_back(i + 1);
		luax_convobj(L, idxs.data(), (int) idxs.size(), "font", "newImageRasterizer");
	}

	font::Rasterizer *rasterizer = luax_checktype<font::Rasterizer>(L, 1, TYPE_RASTERIZER);

	Font *font = nullptr;
	luax_catchexcept(L, [&]() { font = instance()->newFont(rasterizer, filter); });
	luax_pushnew(L, TYPE_FONT, font);
	return 1;
}

int w_newText(lua_State *L)
{
	checkCreated(L);

	Font *font = luax_checkfont(L, 1);
	Text *t = nullptr;

	// Without text the object starts empty; otherwise the argument is split into coloured pieces
	// first.
	if (lua_isnoneornil(L, 2))
		luax_catchexcept(L, [&]() { t = instance()->newText(font); });
	else
	{
		std::vector<Font::ColoredString> text;
		luax_checkcoloredstring(L, 2, text);
		luax_catchexcept(L, [&]() { t = instance()->newText(font, text); });
	}

	luax_pushnew(L, TYPE_TEXT, t);
	return 1;
}

int w_newSpriteBatch(lua_State *L)
{
	checkCreated(L);

	Texture *texture = luax_checktexture(L, 1);
	int size = luax_optintsize(L, 2, 1000, "Invalid SpriteBatch size.");
	Mesh::Usage usage = Mesh::USAGE_DYNAMIC;
	// The hint is read whenever a third argument is there.
	if (lua_gettop(L) > 2)
	{
		// Unlike the mesh helpers, this refuses an explicit nil: the slot counts as present and
		// nil is not a string.
		const char *usagestr = luaL_checkstring(L, 3);
		if (!Mesh::getConstant(usagestr, usage))
			return luaL_error(L, "Invalid SpriteBatch usage hint: %s", usagestr);
	}

	SpriteBatch *t = nullptr;
	luax_catchexcept(L, [&]() { t = new SpriteBatch(texture, size, usage); });
	luax_pushnew(L, TYPE_SPRITE_BATCH, t);
	return 1;
}

int w_newParticleSystem(lua_State *L)
{
	checkCreated(L);

	Texture *tex = luax_checktexture(L, 1);
	lua_Number size = luaL_optnumber(L, 2, 1000);
	// Written as a negated range so that NaN, which fails every comparison, is refused too. The
	// check precedes the cast to uint32_t; 0.5 is refused and 1.5 becomes 1.
	if (!(size >= 1.0 && size <= (lua_Number) ParticleSystem::MAX_PARTICLES))
		return luaL_error(L, "Invalid ParticleSystem size.");

	ParticleSystem *t = nullptr;
	luax_catchexcept(L, [&]() { t = new ParticleSystem(tex, (uint32_t) size); });
	luax_pushnew(L, TYPE_PARTICLE_SYSTEM, t);
	return 1;
}

int w_newVideo(lua_State *L)
{
	checkCreated(L);

	// Anything but a stream goes through dido.video.newVideoStream first.
	if (!luax_istype(L, 1, TYPE_VIDEO_STREAM))
		luax_convobj(L, 1, "video", "newVideoStream");

	video::VideoStream *stream = video::luax_checkvideostream(L, 1);
	Video *v = nullptr;
	luax_catchexcept(L, [&]() { v = new Video(stream); });
	luax_pushnew(L, TYPE_VIDEO, v);
	return 1;
}

// The image module is passed along for making the ImageData that is returned. Alpha is not copied
// unless argument 1 is true.
int w_newScreenshot(lua_State *L)
{
	image::Image *imagemodule = luax_getmodule<image::Image>(L, TYPE_IMAGE_MODULE);
	bool copyalpha = luax_optboolean(L, 1, false);

	image::ImageData *data = nullptr;
	luax_catchexcept(L, [&]() { data = instance()->newScreenshot(imagemodule, copyalpha); });

	luax_pushnew(L, TYPE_IMAGE_DATA, data);
	return 1;
}

} // opengl
} // graphics
} // dido
