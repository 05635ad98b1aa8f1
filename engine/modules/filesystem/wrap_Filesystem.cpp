/*
 * Binds the filesystem module to Lua. A script call gets the live module from checkinstance,
 * checks its arguments, calls the module and pushes the results; a failure is raised as a Lua
 * error or, through luax_catchio and luax_ioError, handed back as return values.
 * luaopen_dido_filesystem creates the module and registers two package searchers, of which loader
 * fills in the require path templates and passes a match to w_load. luax_getfile and
 * luax_getfiledata turn an argument into an object for other C++ code.
 */
#include "wrap_Filesystem.h"
#include "wrap_File.h"
#include "wrap_FileData.h"
#include "common/Exception.h"
#include "common/StrongRef.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace dido
{
namespace filesystem
{

namespace
{

Filesystem *instance()
{
	return Module::getInstance<Filesystem>(Module::MODULE_FILESYSTEM);
}

// A name with a zero byte in it would be cut there and name another file.
const char *checkPath(lua_State *L, int idx)
{
	// A Lua string carries its own length: "a\0b" has length 3 while strlen stops at 1, so it is
	// refused. The pointer returned belongs to the Lua string and is good only while that value
	// stays on the stack.
	size_t length = 0;
	const char *name = luaL_checklstring(L, idx, &length);
	if (strlen(name) != length)
		luaL_argerror(L, idx, "a file name cannot hold a zero byte");
	return name;
}

// The live module; scripts reach these functions only through a state that holds it.
Filesystem *checkinstance(lua_State *L)
{
	Filesystem *fs = instance();
	// luaL_error does not return, so callers use the result without a null check.
	if (fs == nullptr)
		luaL_error(L, "Filesystem module not loaded!");
	return fs;
}

int w_init(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *arg0 = luaL_checkstring(L, 1);
	// The wrapper turns a C++ exception into a Lua error, so that none unwinds through Lua's own
	// frames.
	luax_catchexcept(L, [&]() { fs->init(arg0); });
	return 0;
}

int w_setFused(lua_State *L)
{
	checkinstance(L)->setFused(luax_toboolean(L, 1));
	return 0;
}

int w_isFused(lua_State *L)
{
	luax_pushboolean(L, checkinstance(L)->isFused());
	return 1;
}

int w_setAndroidSaveExternal(lua_State *L)
{
	checkinstance(L)->setAndroidSaveExternal(luax_optboolean(L, 1, false));
	return 0;
}

int w_setIdentity(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *arg = checkPath(L, 1);
	bool append = luax_optboolean(L, 2, false);

	if (!fs->setIdentity(arg, append))
		return luaL_error(L, "Could not set write directory.");

	return 0;
}

int w_getIdentity(lua_State *L)
{
	luax_pushstring(L, checkinstance(L)->getIdentity());
	return 1;
}

int w_setSource(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *arg = checkPath(L, 1);

	bool ok = false;
	luax_catchexcept(L, [&]() { ok = fs->setSource(arg); });
	if (!ok)
		return luaL_error(L, "Could not set source.");

	return 0;
}

int w_getSource(lua_State *L)
{
	luax_pushstring(L, checkinstance(L)->getSource());
	return 1;
}

int w_mount(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	std::string archive;

	if (luax_istype(L, 1, TYPE_DROPPED_FILE))
		archive = luax_checkdroppedfile(L, 1)->getFilename();
	else
		archive = checkPath(L, 1);

	const char *mountpoint = checkPath(L, 2);
	bool append = luax_optboolean(L, 3, false);

	std::string why;
	bool mounted = fs->mount(archive.c_str(), mountpoint, append, &why);
	luax_pushboolean(L, mounted);
	// A second value, the reason, follows only when the mount failed and the module gave one.
	if (mounted || why.empty())
		return 1;
	luax_pushstring(L, why);
	return 2;
}

int w_unmount(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *archive = checkPath(L, 1);
	luax_pushboolean(L, fs->unmount(archive));
	return 1;
}

int w_newFile(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *filename = checkPath(L, 1);

	const char *str = nullptr;
	// MODE_CLOSED also marks that no mode was given: the File is then returned unopened.
	File::Mode mode = File::MODE_CLOSED;

	if (lua_isstring(L, 2))
	{
		str = luaL_checkstring(L, 2);
		if (!File::getConstant(str, mode))
			return luaL_error(L, "Incorrect file open mode: %s", str);
	}

	StrongRef<File> t = adopt(fs->newFile(filename));

	if (mode != File::MODE_CLOSED)
	{
		// A false result from open becomes an exception, so both kinds of failure leave by one
		// route. A non-zero value from luax_catchio is the number of results to return to Lua.
		int failed = luax_catchio(L, [&]() {
			if (!t->open(mode))
				throw Exception("Could not open file.");
		});
		if (failed)
			return failed;
	}

	luax_pushtype(L, TYPE_FILE, t.get());
	return 1;
}

int w_getWorkingDirectory(lua_State *L)
{
	luax_pushstring(L, checkinstance(L)->getWorkingDirectory());
	return 1;
}

int w_getUserDirectory(lua_State *L)
{
	luax_pushstring(L, checkinstance(L)->getUserDirectory());
	return 1;
}

int w_getAppdataDirectory(lua_State *L)
{
	luax_pushstring(L, checkinstance(L)->getAppdataDirectory());
	return 1;
}

int w_getSaveDirectory(lua_State *L)
{
	luax_pushstring(L, checkinstance(L)->getSaveDirectory());
	return 1;
}

int w_getSourceBaseDirectory(lua_State *L)
{
	luax_pushstring(L, checkinstance(L)->getSourceBaseDirectory());
	return 1;
}

int w_getRealDirectory(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *filename = checkPath(L, 1);
	std::string dir;

	if (int failed = luax_catchio(L, [&]() { dir = fs->getRealDirectory(filename); }))
		return failed;

	luax_pushstring(L, dir);
	return 1;
}

int w_getExecutablePath(lua_State *L)
{
	luax_pushstring(L, checkinstance(L)->getExecutablePath());
	return 1;
}

int w_exists(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *arg = checkPath(L, 1);
	luax_pushboolean(L, fs->exists(arg));
	return 1;
}

int w_isDirectory(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *arg = checkPath(L, 1);
	luax_pushboolean(L, fs->isDirectory(arg));
	return 1;
}

int w_isFile(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *arg = checkPath(L, 1);
	luax_pushboolean(L, fs->isFile(arg));
	return 1;
}

int w_isSymlink(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *arg = checkPath(L, 1);
	luax_pushboolean(L, fs->isSymlink(arg));
	return 1;
}

int w_createDirectory(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *arg = checkPath(L, 1);
	luax_pushboolean(L, fs->createDirectory(arg));
	return 1;
}

int w_remove(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *arg = checkPath(L, 1);
	luax_pushboolean(L, fs->remove(arg));
	return 1;
}

int w_read(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *filename = checkPath(L, 1);
	// -1 stands for no size given; a number is truncated, so 10.7 asks for 10 bytes.
	int64_t len = lua_isnoneornil(L, 2) ? -1 : luax_tosize(luaL_checknumber(L, 2));

	FileData *data = nullptr;
	if (int failed = luax_catchio(L, [&]() { data = fs->read(filename, len); }))
		return failed;

	if (data == nullptr)
		return luax_ioError(L, "File could not be read.");

	// The reference from read is taken over without adding one, so every return below drops it.
	StrongRef<FileData> held(data, Acquire::NORETAIN);
	if (data->getSize() > LUAX_MAX_STRING_LENGTH)
		return luax_ioError(L, "File is too large to read into a string.");

	lua_pushlstring(L, (const char *) data->getData(), data->getSize());
	lua_pushinteger(L, (lua_Integer) data->getSize());
	return 2;
}

int w_write_or_append(lua_State *L, File::Mode mode)
{
	Filesystem *fs = checkinstance(L);
	const char *filename = checkPath(L, 1);

	const char *input = nullptr;
	size_t length = 0;

	// A number counts as a string here, and lua_tolstring converts it in place. Either way the
	// bytes belong to the value at index 2, which must stay on the stack until the write is done.
	if (luax_istype(L, 2, TYPE_DATA))
	{
		Data *data = luax_totype<Data>(L, 2, TYPE_DATA);
		input = (const char *) data->getData();
		length = data->getSize();
	}
	else if (lua_isstring(L, 2))
		input = lua_tolstring(L, 2, &length);
	else
		return luaL_argerror(L, 2, "string or Data expected");

	// For a 10-byte input, a size of 4 writes 4 bytes, while 50 or no size writes 10.
	int64_t size = luax_checkwritesize(L, 3, length);

	int failed = luax_catchio(L, [&]() {
		if (mode == File::MODE_APPEND)
			fs->append(filename, input, size);
		else
			fs->write(filename, input, size);
	});
	if (failed)
		return failed;

	luax_pushboolean(L, true);
	return 1;
}

int w_write(lua_State *L)
{
	return w_write_or_append(L, File::MODE_WRITE);
}

int w_append(lua_State *L)
{
	return w_write_or_append(L, File::MODE_APPEND);
}

int w_getDirectoryItems(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *dir = checkPath(L, 1);
	std::vector<std::string> items;

	// The call returns no status, so a folder that yields no names gives an empty table. Lua
	// arrays start at 1, so items[0] goes to index 1.
	fs->getDirectoryItems(dir, items);

	lua_createtable(L, (int) items.size(), 0);
	for (int i = 0; i < (int) items.size(); i++)
	{
		luax_pushstring(L, items[i]);
		lua_rawseti(L, -2, i + 1);
	}
	return 1;
}

int w_lines(lua_State *L)
{
	Filesystem *fs = checkinstance(L);

	if (lua_isstring(L, 1))
	{
		StrongRef<File> file = adopt(fs->newFile(checkPath(L, 1)));
		bool success = false;

		// The file goes before any error is raised.
		luax_catchexcept(L, [&]() { success = file->open(File::MODE_READ); }, [&](bool failed) {
			if (failed)
				file.set(nullptr);
		});
		// lua_error does not return and may skip C++ destructors, so the reference is dropped by
		// hand first.
		if (!success)
		{
			file.set(nullptr);
			lua_pushstring(L, "Could not open file.");
			return lua_error(L);
		}

		luax_pushtype(L, TYPE_FILE, file.get());
	}
	else
		return luaL_argerror(L, 1, "expected filename.");

	// Its own file, read from the start and closed at the end.
	luax_pushlineiterator(L, -1, true);
	return 1;
}

int w_load(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	std::string filename = checkPath(L, 1);

	FileData *data = nullptr;
	if (int failed = luax_catchio(L, [&]() { data = fs->read(filename.c_str()); }))
		return failed;

	// The leading '@' tells Lua that the chunk name is a file name, which error messages then show
	// with the line. The chunk is compiled here but not run.
	int status = luaL_loadbuffer(L, (const char *) data->getData(), data->getSize(), ("@" + filename).c_str());

	// Released before the switch because luaL_error does not return; the compiled chunk no longer
	// needs the buffer.
	data->release();

	switch (status)
	{
	case LUA_ERRMEM:
		return luaL_error(L, "Memory allocation error: %s\n", lua_tostring(L, -1));
	case LUA_ERRSYNTAX:
		return luaL_error(L, "Syntax error: %s\n", lua_tostring(L, -1));
	// On success the compiled function is on top of the stack; loader passes it on to require as
	// its own result.
	default:
		return 1;
	}
}

int w_getLastModified(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *filename = checkPath(L, 1);

	int64_t time = 0;
	if (int failed = luax_catchio(L, [&]() { time = fs->getLastModified(filename); }))
		return failed;

	lua_pushnumber(L, (lua_Number) time);
	return 1;
}

int w_getSize(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	const char *filename = checkPath(L, 1);

	int64_t size = -1;
	if (int failed = luax_catchio(L, [&]() { size = fs->getSize(filename); }))
		return failed;

	// -1 is both the starting value and the sign of an unknown size. Sizes from LUA_EXACT_LIMIT up
	// are refused, since a Lua number might round them.
	if (size == -1)
		return luax_ioError(L, "Could not determine file size.");
	else if (size >= LUA_EXACT_LIMIT)
		return luax_ioError(L, "Size too large to fit into a Lua number!");

	lua_pushnumber(L, (lua_Number) size);
	return 1;
}

int w_setSymlinksEnabled(lua_State *L)
{
	checkinstance(L)->setSymlinksEnabled(luax_toboolean(L, 1));
	return 0;
}

int w_areSymlinksEnabled(lua_State *L)
{
	luax_pushboolean(L, checkinstance(L)->areSymlinksEnabled());
	return 1;
}

int w_newFileData(lua_State *L)
{
	Filesystem *fs = checkinstance(L);

	// A file's contents, from its name or a File.
	if (lua_gettop(L) == 1)
	{
		// A name is first replaced by a File through the module's own newFile, so the code below
		// serves both cases.
		if (lua_isstring(L, 1))
			luax_convobj(L, 1, "filesystem", "newFile");

		File *file = luax_totype<File>(L, 1, TYPE_FILE);
		if (file == nullptr)
			return luaL_argerror(L, 1, "filename or File expected");

		FileData *data = nullptr;
		if (int failed = luax_catchio(L, [&]() { data = file->read(); }))
			return failed;

		luax_pushnew(L, TYPE_FILE_DATA, data);
		return 1;
	}

	// With any other argument count, the first is the contents and may hold zero bytes, the second
	// is the name and the third an optional decoder.
	size_t length = 0;
	const char *str = luaL_checklstring(L, 1, &length);
	const char *filename = checkPath(L, 2);
	const char *decstr = lua_isstring(L, 3) ? lua_tostring(L, 3) : nullptr;
	FileData::Decoder decoder = FileData::DECODER_FILE;

	if (decstr != nullptr && !FileData::getConstant(decstr, decoder))
		return luaL_error(L, "Invalid FileData decoder: %s", decstr);

	FileData *t = nullptr;

	switch (decoder)
	{
	case FileData::DECODER_FILE:
		// The length is passed on as an unsigned int: 4294967296 would wrap to 0.
		if (length > 0xFFFFFFFFu)
			return luaL_error(L, "Out of memory.");
		luax_catchexcept(L, [&]() { t = fs->newFileData((void *) str, (unsigned int) length, filename); });
		break;
	case FileData::DECODER_BASE64:
		luax_catchexcept(L, [&]() { t = fs->newFileData(str, filename); });
		break;
	default:
		return luaL_error(L, "Invalid FileData decoder: %s", decstr);
	}

	luax_pushnew(L, TYPE_FILE_DATA, t);
	return 1;
}

int w_getRequirePath(lua_State *L)
{
	std::string path;
	// A flag, not a test for an empty path, so that a leading empty template survives: "" and "a"
	// join as ";a", which w_setRequirePath splits back into the same two.
	bool separator = false;
	for (const std::string &p : checkinstance(L)->getRequirePath())
	{
		if (separator)
			path += ";";
		else
			separator = true;
		path += p;
	}

	luax_pushstring(L, path);
	return 1;
}

int w_setRequirePath(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	std::string element = luax_checkstring(L, 1);
	std::vector<std::string> requirePath;

	// Each piece between ';' is a template, an empty one too; a trailing ';' adds none.
	size_t start = 0;
	// With "a;;b;" start moves through 0, 2, 3 and 5, giving "a", "" and "b"; at 5 it equals the
	// size and the loop ends. An empty string gives an empty list, which replaces the old one.
	while (start < element.size())
	{
		size_t end = element.find(';', start);
		if (end == std::string::npos)
		{
			requirePath.push_back(element.substr(start));
			break;
		}
		requirePath.push_back(element.substr(start, end - start));
		start = end + 1;
	}

	fs->setRequirePath(requirePath);
	return 0;
}

const luaL_Reg functions[] = {
	{"init", w_init},
	{"setFused", w_setFused},
	{"isFused", w_isFused},
	{"_setAndroidSaveExternal", w_setAndroidSaveExternal},
	{"setIdentity", w_setIdentity},
	{"getIdentity", w_getIdentity},
	{"setSource", w_setSource},
	{"getSource", w_getSource},
	{"mount", w_mount},
	{"unmount", w_unmount},
	{"newFile", w_newFile},
	{"getWorkingDirectory", w_getWorkingDirectory},
	{"getUserDirectory", w_getUserDirectory},
	{"getAppdataDirectory", w_getAppdataDirectory},
	{"getSaveDirectory", w_getSaveDirectory},
	{"getSourceBaseDirectory", w_getSourceBaseDirectory},
	{"getRealDirectory", w_getRealDirectory},
	{"getExecutablePath", w_getExecutablePath},
	{"exists", w_exists},
	{"isDirectory", w_isDirectory},
	{"isFile", w_isFile},
	{"isSymlink", w_isSymlink},
	{"createDirectory", w_createDirectory},
	{"remove", w_remove},
	{"read", w_read},
	{"write", w_write},
	{"append", w_append},
	{"getDirectoryItems", w_getDirectoryItems},
	{"lines", w_lines},
	{"load", w_load},
	{"getLastModified", w_getLastModified},
	{"getSize", w_getSize},
	{"setSymlinksEnabled", w_setSymlinksEnabled},
	{"areSymlinksEnabled", w_areSymlinksEnabled},
	{"newFileData", w_newFileData},
	{"getRequirePath", w_getRequirePath},
	{"setRequirePath", w_setRequirePath},
	{nullptr, nullptr}
};

const lua_CFunction types[] = {
	luaopen_file,
	luaopen_droppedfile,
	luaopen_filedata,
	nullptr
};

void replaceAll(std::string &s, char from, char to)
{
	for (char &c : s)
	{
		if (c == from)
			c = to;
	}
}

} // anonymous

bool luax_cangetfiledata(lua_State *L, int idx)
{
	return lua_isstring(L, idx) || luax_istype(L, idx, TYPE_FILE) || luax_istype(L, idx, TYPE_FILE_DATA);
}

File *luax_getfile(lua_State *L, int idx)
{
	if (lua_isstring(L, idx))
	{
		const char *filename = checkPath(L, idx);
		// A missing module is allowed here, unlike in checkinstance; the File is then made without
		// one.
		Filesystem *fs = instance();
		if (fs != nullptr)
			return fs->newFile(filename);
		return Filesystem::newFileWithoutModule(filename);
	}

	return luax_checkfile(L, idx);
}

FileData *luax_getfiledata(lua_State *L, int idx)
{
	if (lua_isstring(L, idx) || luax_istype(L, idx, TYPE_FILE))
	{
		// A name gives a new File, held here alone.
		StrongRef<File> file;
		// luax_getfile hands over a reference for a name but adds none for an existing File. So
		// the first is adopted and the second set, and file can be cleared alike in both cases.
		if (lua_isstring(L, idx))
			file = adopt(luax_getfile(L, idx));
		else
			file.set(luax_getfile(L, idx));

		FileData *data = nullptr;
		// A File made for the name goes before any error is raised.
		luax_catchexcept(L, [&]() { data = file->read(); }, [&](bool) { file.set(nullptr); });
		return data;
	}

	if (luax_istype(L, idx, TYPE_FILE_DATA))
	{
		FileData *data = luax_checkfiledata(L, idx);
		// The caller releases the result whatever its source, so an existing FileData needs an
		// extra reference.
		data->retain();
		return data;
	}

	luaL_argerror(L, idx, "filename, File, or FileData expected");
	return nullptr;
}

int loader(lua_State *L)
{
	Filesystem *fs = checkinstance(L);
	std::string modulename = luax_checkstring(L, 1);
	// With the templates "?.lua" and "?/init.lua", the module "a.b" is looked for as a/b.lua and
	// then as a/b/init.lua.
	replaceAll(modulename, '.', '/');

	for (const std::string &element : fs->getRequirePath())
	{
		std::string filename = element;
		// Only the first '?' is filled in, and a template without one is tried as it stands. The
		// first file found ends the search, even if loading it fails.
		size_t pos = filename.find('?');
		if (pos != std::string::npos)
			filename.replace(pos, 1, modulename);

		if (fs->isFile(filename.c_str()))
		{
			// w_load reads its name from index 1, so the stack is emptied before the name is
			// pushed.
			lua_settop(L, 0);
			luax_pushstring(L, filename);
			return w_load(L);
		}
	}

	// A searcher that finds nothing returns a string, which require adds to its error message; the
	// name shown already has slashes.
	std::string errstr = "\n\tno '%s' in DIDO game directories.";
	lua_pushfstring(L, errstr.c_str(), modulename.c_str());
	return 1;
}

// Pushes a message and no loader function, so require goes on to the next searcher; "a.b" is
// reported as a/b.so.
int extloader(lua_State *L)
{
	std::string tokenized_name = luax_checkstring(L, -1);
	replaceAll(tokenized_name, '.', '/');
	std::string libpath = tokenized_name + ".so";

	// Native code is never loaded from the game's folders or the save
	// directory: whatever a game or a download wrote there would run unchecked.
	lua_pushfstring(L, "\n\tno file '%s' in DIDO paths.", libpath.c_str());
	return 1;
}

} // filesystem
} // dido

using namespace dido;
using namespace dido::filesystem;

int luaopen_dido_filesystem(lua_State *L)
{
	// The module comes before the searchers because loader raises an error when it finds no live
	// one.
	Module *instance = luax_instantiate(L, Module::MODULE_FILESYSTEM, Filesystem::create);

	// After the preload searcher, before Lua's own path searchers.
	luax_register_searcher(L, loader, 2);
	luax_register_searcher(L, extloader, 3);

	WrappedModule w = {instance, "filesystem", TYPE_FILESYSTEM_MODULE, functions, types};

	return luax_register_module(L, w);
}
