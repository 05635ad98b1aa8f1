#include "wrap_Image.h"
#include "Graphics.h"
#include "modules/graphics/wrap_Texture.h"
#include "modules/image/Image.h"
#include "modules/image/wrap_ImageData.h"
#include "modules/filesystem/wrap_Filesystem.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

Image *luax_checkimage(lua_State *L, int idx)
{
	return luax_checktype<Image>(L, idx, TYPE_IMAGE);
}

namespace
{

int w_Image_setMipmapFilter(lua_State *L)
{
	Image *img = luax_checkimage(L, 1);
	Texture::Filter f = img->getFilter();

	if (lua_isnoneornil(L, 2))
		f.mipmap = Texture::FILTER_NONE;
	else
	{
		const char *name = luaL_checkstring(L, 2);
		if (!Texture::getConstant(name, f.mipmap))
			return luaL_error(L, "Invalid filter mode: %s", name);
	}

	luax_catchexcept(L, [&]() { img->setFilter(f); });
	img->setMipmapSharpness((float) luaL_optnumber(L, 3, 0.0));
	return 0;
}

int w_Image_getMipmapFilter(lua_State *L)
{
	Image *img = luax_checkimage(L, 1);
	const char *name = nullptr;
	if (Texture::getConstant(img->getFilter().mipmap, name))
		lua_pushstring(L, name);
	else
		lua_pushnil(L);
	lua_pushnumber(L, img->getMipmapSharpness());
	return 2;
}

int w_Image_isCompressed(lua_State *L)
{
	lua_pushboolean(L, luax_checkimage(L, 1)->isCompressed());
	return 1;
}

int w_Image_refresh(lua_State *L)
{
	Image *img = luax_checkimage(L, 1);
	int x = luax_optint(L, 2, 0);
	int y = luax_optint(L, 3, 0);
	int w = luax_optint(L, 4, img->getWidth());
	int h = luax_optint(L, 5, img->getHeight());
	luax_catchexcept(L, [&]() { img->refresh(x, y, w, h); });
	return 0;
}

int w_Image_getData(lua_State *L)
{
	Image *img = luax_checkimage(L, 1);
	int n = 0;
	if (img->isCompressed())
	{
		for (const auto &c : img->getCompressedData())
		{
			luax_pushtype(L, TYPE_COMPRESSED_IMAGE_DATA, c.get());
			n++;
		}
	}
	else
	{
		for (const auto &d : img->getImageData())
		{
			luax_pushtype(L, TYPE_IMAGE_DATA, d.get());
			n++;
		}
	}
	return n;
}

int w_Image_getFlags(lua_State *L)
{
	Image *img = luax_checkimage(L, 1);
	const Image::Flags &flags = img->getFlags();
	lua_createtable(L, 0, 2);
	const char *name = nullptr;
	if (Image::getConstant(Image::FLAG_TYPE_MIPMAPS, name))
	{
		lua_pushboolean(L, flags.mipmaps);
		lua_setfield(L, -2, name);
	}
	if (Image::getConstant(Image::FLAG_TYPE_LINEAR, name))
	{
		lua_pushboolean(L, flags.linear);
		lua_setfield(L, -2, name);
	}
	return 1;
}

const luaL_Reg w_Image_functions[] =
{
	{"setMipmapFilter", w_Image_setMipmapFilter},
	{"getMipmapFilter", w_Image_getMipmapFilter},
	{"isCompressed", w_Image_isCompressed},
	{"refresh", w_Image_refresh},
	{"getData", w_Image_getData},
	{"getFlags", w_Image_getFlags},
	{nullptr, nullptr}
};

bool flagfield(lua_State *L, int idx, const char *key)
{
	lua_getfield(L, idx, key);
	bool b = luax_toboolean(L, -1);
	lua_pop(L, 1);
	return b;
}

} // anonymous

int luaopen_image(lua_State *L)
{
	return luax_register_type(L, TYPE_IMAGE, "Image", w_Texture_functions, w_Image_functions, nullptr);
}

int w_newImage(lua_State *L)
{
	Graphics *g = Module::getInstance<Graphics>(Module::MODULE_GRAPHICS);
	if (g == nullptr || !g->isCreated())
		return luaL_error(L, "dido.graphics cannot function without a window!");

	Image::Flags flags;
	if (!lua_isnoneornil(L, 2))
	{
		luaL_checktype(L, 2, LUA_TTABLE);
		const char *name = nullptr;
		if (Image::getConstant(Image::FLAG_TYPE_MIPMAPS, name))
			flags.mipmaps = flagfield(L, 2, name);
		if (Image::getConstant(Image::FLAG_TYPE_LINEAR, name))
			flags.linear = flagfield(L, 2, name);
	}

	// Levels decoded here are ours to release; levels passed as objects are borrowed.
	std::vector<image::ImageData *> data;
	std::vector<image::CompressedImageData *> cdata;
	StrongRef<image::ImageData> decodedData;
	StrongRef<image::CompressedImageData> decodedCompressed;

	if (filesystem::luax_cangetfiledata(L, 1))
	{
		image::Image *imagemodule = Module::getInstance<image::Image>(Module::MODULE_IMAGE);
		if (imagemodule == nullptr)
			return luaL_error(L, "Cannot load images without the dido.image module.");

		filesystem::FileData *fdata = filesystem::luax_getfiledata(L, 1);
		StrongRef<filesystem::FileData> fref = adopt(fdata);

		luax_catchexcept(L, [&]() {
			if (imagemodule->isCompressed(fdata))
			{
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
		lua_getfield(L, 2, "mipmaps");
		if (lua_istable(L, -1))
		{
			int list = lua_gettop(L);
			size_t n = luax_objlen(L, list);
			for (size_t i = 1; i <= n; i++)
			{
				lua_rawgeti(L, list, (int) i);
				int idx = lua_gettop(L);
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

int w_getCompressedImageFormats(lua_State *L)
{
	using Format = image::CompressedImageData::Format;
	luax_pushenumtable<Format>(L, image::CompressedImageData::FORMAT_MAX_ENUM,
		[](Format f, const char *&name) {
			return f != image::CompressedImageData::FORMAT_UNKNOWN && image::CompressedImageData::getConstant(f, name);
		},
		[&](Format f) { lua_pushboolean(L, Image::hasCompressedTextureSupport(f, false)); });
	return 1;
}

} // opengl
} // graphics
} // dido
