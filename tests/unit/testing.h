#pragma once

// What the C++ units share, as tests/lib/testing.lua serves the test games.

#include "common/runtime.h"
#include "common/StrongRef.h"
#include "modules/filesystem/FileData.h"

#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// A file's bytes; a missing file fails the test (the fixture scripts in tools/ write them).
inline std::string readFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	EXPECT_TRUE(in.good()) << "missing fixture " << path;
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// A FileData holding bytes, owned by the returned reference.
inline dido::StrongRef<dido::filesystem::FileData> fileData(const std::string &bytes, const std::string &name)
{
	auto *fd = new dido::filesystem::FileData(bytes.size(), name);
	if (!bytes.empty())
		memcpy(fd->getData(), bytes.data(), bytes.size());
	return dido::adopt(fd);
}

// The message of what fn throws, or "" when it does not throw.
template <typename F>
std::string thrown(F fn)
{
	try
	{
		fn();
	}
	catch (const std::exception &e)
	{
		return e.what();
	}
	return "";
}

// Runs a chunk in any Lua state; returns "" on success, else the error message.
inline std::string run(lua_State *L, const std::string &code)
{
	if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0)
	{
		std::string err = lua_tostring(L, -1);
		lua_pop(L, 1);
		return err;
	}
	return "";
}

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
