/*
 * Gives Lua the image module's functions, which build image data from a size or a file, load
 * compressed data and test a file for compression. They fetch the module through instance(), read
 * their Lua arguments, and do the engine work inside luax_catchexcept before pushing a result.
 * luaopen_dido_image creates the module and registers it with the function and type tables.
 */
#include "wrap_Image.h"
#include "Image.h"
#include "common/StrongRef.h"
#include "common/intsize.h"
#include "modules/filesystem/FileData.h"
#include "modules/filesystem/wrap_Filesystem.h"

#include <cstring>

namespace dido
{
namespace image
{

namespace
{

Image *instance(lua_State *L)
{
	return luax_liveinstance<Image>(L, Module::MODULE_IMAGE, "image");
}

} // anonymous

int w_newImageData(lua_State *L)
{
	Image *module = instance(L);

	// lua_isnumber also accepts a string that converts to a number, so "64" is taken as a width
	// here, not as a file.
	if (lua_isnumber(L, 1))
	{
		int w = luax_checkintsize(L, 1, "Invalid image size.");
		int h = luax_checkintsize(L, 2, "Invalid image size.");
		if (w <= 0 || h <= 0)
			return luaL_error(L, "Invalid image size.");

		// The string is checked before the image exists: luaL_checklstring can raise a Lua error,
		// which would leave a new image unreleased. The pointer stays valid because the string
		// remains at stack index 3.
		size_t numbytes = 0;
		const char *bytes = nullptr;
		if (!lua_isnoneornil(L, 3))
			bytes = luaL_checklstring(L, 3, &numbytes);

		ImageData *t = nullptr;
		luax_catchexcept(L, [&]() { t = module->newImageData(w, h); });

		if (bytes != nullptr)
		{
			if (numbytes != t->getSize())
			{
				// luaL_error does not return, so the image has to be released first.
				t->release();
				return luaL_error(L, "The size of the raw byte string must match the ImageData's actual size in bytes.");
			}
			memcpy(t->getData(), bytes, numbytes);
		}

		luax_pushnew(L, TYPE_IMAGE_DATA, t);
		return 1;
	}

	if (filesystem::luax_cangetfiledata(L, 1))
	{
		filesystem::FileData *data = filesystem::luax_getfiledata(L, 1);
		ImageData *t = nullptr;
		luax_catchexcept(L, [&]() {
			// Being local to the lambda, held is destroyed on return and also when newImageData
			// throws.
			StrongRef<filesystem::FileData> held = adopt(data);
			t = module->newImageData(data);
		});
		luax_pushnew(L, TYPE_IMAGE_DATA, t);
		return 1;
	}

	return luax_typerror(L, 1, "value");
}

int w_newCompressedData(lua_State *L)
{
	Image *module = instance(L);
	filesystem::FileData *data = filesystem::luax_getfiledata(L, 1);

	CompressedImageData *t = nullptr;
	luax_catchexcept(L, [&]() {
		StrongRef<filesystem::FileData> held = adopt(data);
		t = module->newCompressedData(data);
	});

	luax_pushnew(L, TYPE_COMPRESSED_IMAGE_DATA, t);
	return 1;
}

int w_isCompressed(lua_State *L)
{
	Image *module = instance(L);
	filesystem::FileData *data = filesystem::luax_getfiledata(L, 1);

	bool compressed = false;
	luax_catchexcept(L, [&]() {
		StrongRef<filesystem::FileData> held = adopt(data);
		compressed = module->isCompressed(data);
	});

	lua_pushboolean(L, compressed);
	return 1;
}

namespace
{

const luaL_Reg functions[] =
{
	{"newImageData", w_newImageData},
	{"newCompressedData", w_newCompressedData},
	{"isCompressed", w_isCompressed},
	{nullptr, nullptr}
};

const lua_CFunction types[] =
{
	luaopen_imagedata,
	luaopen_compressedimagedata,
	nullptr
};

} // anonymous

} // image
} // dido

using namespace dido;

// The C linkage comes from the declaration in wrap_Image.h.
DIDO_EXPORT int luaopen_dido_image(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_IMAGE, image::Image::create);

	WrappedModule w = {instance, "image", TYPE_IMAGE_MODULE, image::functions, image::types};

	return luax_register_module(L, w);
}
