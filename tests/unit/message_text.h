/*
 * Turns an event message into one comparable string by letting it push itself onto a fresh Lua
 * stack and rendering the values found there.
 */
#pragma once

// An event message as text for comparisons: name(arg, arg, ...), or "none".

#include "modules/event/Event.h"
#include "common/StrongRef.h"
#include "testing.h"

#include <cstdio>
#include <functional>
#include <string>

// Names an argument that is not a boolean, number or string.
using MessageArgumentText = std::function<std::string(lua_State *L, int index)>;

inline std::string messageText(dido::event::Message *m, const char *numberFormat = "%g",
	const MessageArgumentText &other = nullptr, const std::function<void(lua_State *)> &prepare = nullptr)
{
	if (m == nullptr)
		return "none";
	dido::StrongRef<dido::event::Message> held = dido::adopt(m);
	LuaState L;
	if (prepare)
		prepare(L);
	// The count includes the name at index 1, so arguments run from 2 to n. This holds only if
	// prepare leaves the stack empty.
	int n = m->toLua(L);
	std::string out = std::string(lua_tostring(L, 1)) + "(";
	for (int i = 2; i <= n; i++)
	{
		if (i > 2)
			out += ", ";
		// Switching on the actual type keeps the number 5 apart from the string "5", which keeps
		// its quotes.
		switch (lua_type(L, i))
		{
		case LUA_TBOOLEAN:
			out += lua_toboolean(L, i) ? "true" : "false";
			break;
		case LUA_TNUMBER:
		{
			char buf[64];
			snprintf(buf, sizeof(buf), numberFormat, lua_tonumber(L, i));
			out += buf;
			break;
		}
		case LUA_TSTRING:
			out += std::string("\"") + lua_tostring(L, i) + "\"";
			break;
		default:
			out += other ? other(L, i) : lua_typename(L, lua_type(L, i));
		}
	}
	return out + ")";
}
