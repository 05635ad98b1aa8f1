#pragma once

#include "common/runtime.h"

#include <gtest/gtest.h>
#include <string>

// A Lua state made the way the engine makes them, for units that drive Lua.
class LuaState
{
public:
	LuaState() : L(dido::luax_newstate()) { dido::luax_insistpinnedthread(L); }
	~LuaState() { lua_close(L); }

	// Runs a chunk; returns "" on success, else the error message.
	std::string run(const std::string &code, int results = 0)
	{
		if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, results, 0) != 0)
		{
			std::string err = lua_tostring(L, -1);
			lua_pop(L, 1);
			return err;
		}
		return "";
	}

	operator lua_State *() const { return L; }

	lua_State *L;
};

// An engine object that counts its live instances.
class Probe : public dido::Object
{
public:
	Probe() { live++; }
	Probe(const Probe &other) : dido::Object(other) { live++; }
	~Probe() override { live--; }
	static int live;
};
