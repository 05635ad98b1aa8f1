/*
 * Gives Lua access to a video's stream, source, size and filter. Native functions cover what the
 * object itself holds, and an embedded Lua script, run at registration, supplies the playback
 * methods.
 */
#include "wrap_Video.h"
#include "modules/graphics/wrap_Texture.h"
#include "modules/video/wrap_VideoStream.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

Video *luax_checkvideo(lua_State *L, int idx)
{
	return luax_checktype<Video>(L, idx, TYPE_VIDEO);
}

namespace
{

int w_Video_getStream(lua_State *L)
{
	luax_pushtype(L, TYPE_VIDEO_STREAM, luax_checkvideo(L, 1)->getStream());
	return 1;
}

// The source is kept in the video's link: this hands out what the link holds, and _setSource works
// on the same link.
int w_Video_getSource(lua_State *L)
{
	video::luax_pushvideosource(L, luax_checkvideo(L, 1)->sourceLink().get());
	return 1;
}

int w_Video__setSource(lua_State *L)
{
	video::luax_setvideosource(L, 2, luax_checkvideo(L, 1)->sourceLink());
	return 0;
}

int w_Video_getWidth(lua_State *L)
{
	lua_pushnumber(L, luax_checkvideo(L, 1)->getWidth());
	return 1;
}

int w_Video_getHeight(lua_State *L)
{
	lua_pushnumber(L, luax_checkvideo(L, 1)->getHeight());
	return 1;
}

int w_Video_getDimensions(lua_State *L)
{
	Video *video = luax_checkvideo(L, 1);
	lua_pushnumber(L, video->getWidth());
	lua_pushnumber(L, video->getHeight());
	return 2;
}

int w_Video_setFilter(lua_State *L)
{
	Video *video = luax_checkvideo(L, 1);
	// Starting from the current filter keeps the fields that luax_checkfilter does not write; it
	// sets min, mag and anisotropy.
	Texture::Filter f = video->getFilter();
	luax_checkfilter(L, 2, f);
	luax_catchexcept(L, [&]() { video->setFilter(f); });
	return 0;
}

int w_Video_getFilter(lua_State *L)
{
	return luax_pushfilter(L, luax_checkvideo(L, 1)->getFilter());
}

const luaL_Reg w_Video_functions[] =
{
	{"getStream", w_Video_getStream},
	{"getSource", w_Video_getSource},
	{"_setSource", w_Video__setSource},
	{"getWidth", w_Video_getWidth},
	{"getHeight", w_Video_getHeight},
	{"getDimensions", w_Video_getDimensions},
	{"setFilter", w_Video_setFilter},
	{"getFilter", w_Video_getFilter},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_video(lua_State *L)
{
	luax_register_type(L, TYPE_VIDEO, "Video", w_Video_functions, nullptr);

	// The playback methods are Lua over the stream's.
	luax_gettypemetatable(L, TYPE_VIDEO);
	// The metatable stays on the stack as the script's one argument. Any other value is popped, so
	// the stack ends as it began.
	if (lua_istable(L, -1))
		luax_runembedded(L, "wrap_Video.lua", "Video.lua", 1);
	else
		lua_pop(L, 1);
	return 0;
}

} // opengl
} // graphics
} // dido
