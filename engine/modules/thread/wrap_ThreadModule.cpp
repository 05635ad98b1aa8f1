/*
 * Lets Lua scripts create threads and channels and look up named channels. newThread first turns a
 * string or File argument into a FileData through the filesystem module, then builds the thread
 * from that data. The opener registers these functions together with the Thread and Channel types,
 * whose methods the returned objects need.
 */
#include "wrap_ThreadModule.h"
#include "common/backends.h"
#include "wrap_Channel.h"
#include "wrap_LuaThread.h"
#include "modules/filesystem/FileData.h"

#include <cstring>

namespace dido
{
namespace thread
{

namespace
{

// The live module; a Lua state that has these functions holds it.
ThreadModule *instance(lua_State *L)
{
	return luax_liveinstance<ThreadModule>(L, Module::MODULE_THREAD, "thread");
}

} // anonymous

int w_newThread(lua_State *L)
{
	// Numbers pass this test too, and lua_tolstring then turns the value at index 1 into a string
	// in place. A short string on one line, such as "main.lua", counts as a file name; one with a
	// newline, or of 1024 bytes or more, counts as code.
	if (lua_isstring(L, 1))
	{
		size_t len = 0;
		const char *s = lua_tolstring(L, 1, &len);
		// A file name holds neither a newline nor a zero byte; compiled
		// chunks are full of zero bytes.
		if (len >= 1024 || memchr(s, '\n', len) != nullptr || memchr(s, '\0', len) != nullptr)
		{
			// Code: becomes a FileData named "string".
			lua_pushstring(L, "string");
			// The indices are newFileData's arguments, contents first and name second. The new
			// object takes the place of index 1, where the checks below look for it, and the pop
			// then drops the name.
			int idxs[] = {1, lua_gettop(L)};
			luax_convobj(L, idxs, 2, "filesystem", "newFileData");
			lua_pop(L, 1);
		}
		else
			luax_convobj(L, 1, "filesystem", "newFileData");
	}
	else if (luax_istype(L, 1, TYPE_FILE))
		luax_convobj(L, 1, "filesystem", "newFileData");

	std::string name;
	Data *code = nullptr;
	// Tested before plain Data because a FileData also has a file name to give the chunk:
	// "main.lua" becomes "@main.lua", and Lua reads the leading @ as the mark of a file name in
	// its error messages.
	if (luax_istype(L, 1, TYPE_FILE_DATA))
	{
		filesystem::FileData *fd = luax_checktype<filesystem::FileData>(L, 1, TYPE_FILE_DATA);
		name = "@" + std::string(fd->getFilename());
		code = fd;
	}
	else
	{
		code = luax_checktype<Data>(L, 1, TYPE_DATA);
		name = "Thread code";
	}

	ThreadModule *m = instance(L);
	LuaThread *t = nullptr;
	luax_catchexcept(L, [&]() { t = m->newThread(name, code); });
	luax_pushnew(L, TYPE_THREAD, t);
	return 1;
}

int w_newChannel(lua_State *L)
{
	ThreadModule *m = instance(L);
	Channel *c = nullptr;
	luax_catchexcept(L, [&]() { c = m->newChannel(); });
	luax_pushnew(L, TYPE_CHANNEL, c);
	return 1;
}

int w_getChannel(lua_State *L)
{
	// The registry is shared by the whole process, so two Lua states that ask for one name while
	// its channel lives get the same channel.
	std::string name = luax_checkstring(L, 1);
	ThreadModule *m = instance(L);
	Channel *c = nullptr;
	luax_catchexcept(L, [&]() { c = m->getChannel(name); });
	luax_pushnew(L, TYPE_CHANNEL, c);
	return 1;
}

namespace
{

const luaL_Reg functions[] = {
	{"newThread", w_newThread},
	{"newChannel", w_newChannel},
	{"getChannel", w_getChannel},
	{nullptr, nullptr}
};

const lua_CFunction types[] = {
	luaopen_thread,
	luaopen_channel,
	nullptr
};

} // anonymous

} // thread
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_thread(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_THREAD, newInstance<thread::ThreadModule>);

	WrappedModule w = {instance, "thread", TYPE_THREAD_MODULE, thread::functions, thread::types};

	return luax_register_module(L, w);
}
