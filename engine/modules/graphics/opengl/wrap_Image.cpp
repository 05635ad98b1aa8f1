/*
 * Lets Lua scripts use images: the functions take the image as argument 1, convert the remaining
 * arguments, call the C++ object and push what it returns. luax_checkimage does the type check for
 * all of them. Setting a filter and refreshing run inside luax_catchexcept, so a C++ exception
 * does not travel through Lua's own frames.
 */
#include "wrap_Image.h"
#include "modules/graphics/wrap_Texture.h"
#include "modules/image/wrap_ImageData.h"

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
	// Works on a copy of the current filter, so the fields other than mipmap go back unchanged.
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
	// Runs for a nil filter too; leaving out argument 3 resets the sharpness to 0.
	img->setMipmapSharpness((float) luaL_optnumber(L, 3, 0.0));
	return 0;
}

int w_Image_getMipmapFilter(lua_State *L)
{
	Image *img = luax_checkimage(L, 1);
	const char *name = nullptr;
	// A mode without a name gives nil, so the sharpness stays the second result.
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
	// Counts the pushed objects, since they are returned as separate values and not in a table.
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

} // anonymous

int luaopen_image(lua_State *L)
{
	// Texture's methods are registered along with the image's own.
	return luax_register_type(L, TYPE_IMAGE, "Image", w_Texture_functions, w_Image_functions, nullptr);
}

} // opengl
} // graphics
} // dido
