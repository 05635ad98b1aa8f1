/*
 * Exposes a decoder's properties to Lua as methods. Each one checks that argument 1 is a Decoder,
 * asks it for a single value and returns that value; luaopen_decoder registers the table of them
 * under the type's name.
 */
#include "wrap_Decoder.h"

namespace dido
{
namespace sound
{

Decoder *luax_checkdecoder(lua_State *L, int idx)
{
	return luax_checktype<Decoder>(L, idx, TYPE_DECODER);
}

namespace
{

int w_Decoder_getChannels(lua_State *L)
{
	lua_pushinteger(L, luax_checkdecoder(L, 1)->getChannels());
	return 1;
}

int w_Decoder_getBitDepth(lua_State *L)
{
	lua_pushinteger(L, luax_checkdecoder(L, 1)->getBitDepth());
	return 1;
}

int w_Decoder_getSampleRate(lua_State *L)
{
	lua_pushinteger(L, luax_checkdecoder(L, 1)->getSampleRate());
	return 1;
}

int w_Decoder_getDuration(lua_State *L)
{
	// Pushed as a number rather than an integer, to keep fractions of a second.
	lua_pushnumber(L, luax_checkdecoder(L, 1)->getDuration());
	return 1;
}

const luaL_Reg functions[] =
{
	{"getChannels", w_Decoder_getChannels},
	{"getBitDepth", w_Decoder_getBitDepth},
	{"getSampleRate", w_Decoder_getSampleRate},
	{"getDuration", w_Decoder_getDuration},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_decoder(lua_State *L)
{
	return luax_register_type(L, TYPE_DECODER, "Decoder", functions, nullptr);
}

} // sound
} // dido
