/*
 * Gives Lua the video module and its one function, newVideoStream. That function turns a filename,
 * a dropped file or a File into a separate file handle, opens it for reading if needed, and passes
 * it to the module for a stream. References are dropped by hand before Lua errors, because an
 * error may leave the function without running C++ destructors.
 */
#include "wrap_Video.h"
#include "modules/filesystem/wrap_Filesystem.h"
#include "modules/filesystem/wrap_File.h"
#include "modules/filesystem/DroppedFile.h"

namespace dido
{
namespace video
{

namespace
{

Video *instance(lua_State *L)
{
	return luax_liveinstance<Video>(L, Module::MODULE_VIDEO, "video");
}

int w_newVideoStream(lua_State *L)
{
	Video *module = instance(L);

	// The worker reads on its own thread, so the stream always gets a file
	// handle of its own, also for a File the script holds and may read.
	StrongRef<filesystem::File> file;
	// Tests the exact type, so a number is not taken as a filename.
	if (lua_type(L, 1) == LUA_TSTRING)
		luax_catchexcept(L, [&]() { file = adopt(filesystem::luax_getfile(L, 1)); });
	else if (luax_istype(L, 1, TYPE_DROPPED_FILE))
	{
		// Tested before the plain File case, because a dropped file also passes as a File. It is
		// reopened by its own name, without luax_getfile.
		std::string name = luax_totype<filesystem::File>(L, 1, TYPE_FILE)->getFilename();
		luax_catchexcept(L, [&]() { file = adopt<filesystem::File>(new filesystem::DroppedFile(name)); });
	}
	else if (luax_istype(L, 1, TYPE_FILE))
	{
		// luax_getfile reads its argument from the stack, so the name is pushed for it and popped
		// afterwards.
		lua_pushstring(L, luax_totype<filesystem::File>(L, 1, TYPE_FILE)->getFilename().c_str());
		luax_catchexcept(L, [&]() { file = adopt(filesystem::luax_getfile(L, -1)); });
		lua_pop(L, 1);
	}
	else
		return luax_typerror(L, 1, "filename or File");

	if (!file->isOpen())
	{
		bool opened = false;
		// The second callback releases the file only on failure; after success it is still needed
		// below.
		luax_catchexcept(L, [&]() { opened = file->open(filesystem::File::MODE_READ); },
			[&](bool failed) { if (failed) file.set(nullptr); });
		if (!opened)
		{
			// luaL_error does not return, so the reference is dropped first.
			file.set(nullptr);
			return luaL_error(L, "File is not open and cannot be opened");
		}
	}

	VideoStream *stream = nullptr;
	// Here the file is released on success as well, since the stream keeps a reference of its own.
	luax_catchexcept(L, [&]() { stream = module->newVideoStream(file.get()); }, [&](bool) { file.set(nullptr); });
	luax_pushnew(L, TYPE_VIDEO_STREAM, stream);
	return 1;
}

const luaL_Reg functions[] = {
	{"newVideoStream", w_newVideoStream},
	{nullptr, nullptr}
};

const lua_CFunction types[] = {
	luaopen_videostream,
	nullptr
};

} // anonymous

} // video
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_video(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_VIDEO, video::Video::create);

	WrappedModule w = {instance, "video", TYPE_VIDEO_MODULE, video::functions, video::types};

	return luax_register_module(L, w);
}
