#include "wrap_File.h"
#include "wrap_Filesystem.h"
#include "common/Exception.h"
#include "common/StrongRef.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace dido
{
namespace filesystem
{

namespace
{

int w_File_getSize(lua_State *L)
{
	File *t = luax_checkfile(L, 1);

	int64_t size = -1;
	if (int failed = luax_catchio(L, [&]() { size = t->getSize(); }))
		return failed;

	if (size == -1)
		return luax_ioError(L, "Could not determine file size.");
	else if (size >= LUA_EXACT_LIMIT)
		return luax_ioError(L, "Size is too large.");

	lua_pushnumber(L, (lua_Number) size);
	return 1;
}

int w_File_open(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	const char *str = luaL_checkstring(L, 2);
	File::Mode mode;

	if (!File::getConstant(str, mode))
		return luaL_error(L, "Incorrect file open mode: %s", str);

	bool result = false;
	if (int failed = luax_catchio(L, [&]() { result = file->open(mode); }))
		return failed;

	luax_pushboolean(L, result);
	return 1;
}

int w_File_close(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	luax_pushboolean(L, file->close());
	return 1;
}

int w_File_isOpen(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	luax_pushboolean(L, file->isOpen());
	return 1;
}

int w_File_read(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	int64_t size = luax_tosize(luaL_optnumber(L, 2, -1));

	FileData *data = nullptr;
	if (int failed = luax_catchio(L, [&]() { data = file->read(size); }))
		return failed;

	StrongRef<FileData> held(data, Acquire::NORETAIN);
	if (data->getSize() > LUAX_MAX_STRING_LENGTH)
		return luax_ioError(L, "File is too large to read into a string.");

	lua_pushlstring(L, (const char *) data->getData(), data->getSize());
	lua_pushnumber(L, (lua_Number) data->getSize());
	return 2;
}

int w_File_write(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	bool result = false;

	if (lua_isstring(L, 2))
	{
		size_t length = 0;
		const char *str = lua_tolstring(L, 2, &length);
		int64_t size = luax_checkwritesize(L, 3, length);

		if (int failed = luax_catchio(L, [&]() { result = file->write(str, size); }))
			return failed;
	}
	else if (luax_istype(L, 2, TYPE_DATA))
	{
		Data *data = luax_totype<Data>(L, 2, TYPE_DATA);
		int64_t size = lua_isnoneornil(L, 3) ? -1 : luax_checkwritesize(L, 3, data->getSize());

		if (int failed = luax_catchio(L, [&]() { result = file->write(data, size); }))
			return failed;
	}
	else
		return luaL_argerror(L, 2, "string or data expected");

	luax_pushboolean(L, result);
	return 1;
}

int w_File_flush(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	bool success = false;
	if (int failed = luax_catchio(L, [&]() { success = file->flush(); }))
		return failed;
	luax_pushboolean(L, success);
	return 1;
}

int w_File_isEOF(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	luax_pushboolean(L, file->isEOF());
	return 1;
}

int w_File_tell(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	int64_t pos = file->tell();

	if (pos == -1)
		return luax_ioError(L, "Invalid position.");
	else if (pos >= LUA_EXACT_LIMIT)
		return luax_ioError(L, "Number is too large.");

	lua_pushnumber(L, (lua_Number) pos);
	return 1;
}

int w_File_seek(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	lua_Number pos = luaL_checknumber(L, 2);

	// Also refuses NaN.
	if (!(pos >= 0.0 && pos < (lua_Number) LUA_EXACT_LIMIT))
		luax_pushboolean(L, false);
	else
		luax_pushboolean(L, file->seek((uint64_t) pos));

	return 1;
}

int w_File_lines(lua_State *L)
{
	File *file = luax_checkfile(L, 1);

	bool wasOpen = file->getMode() != File::MODE_CLOSED;

	if (file->getMode() != File::MODE_READ)
	{
		if (file->getMode() != File::MODE_CLOSED)
			file->close();

		bool success = false;
		luax_catchexcept(L, [&]() { success = file->open(File::MODE_READ); });

		if (!success)
			return luaL_error(L, "Could not open file.");
	}

	luax_pushlineiterator(L, 1, !wasOpen);
	return 1;
}

int w_File_setBuffer(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	const char *str = luaL_checkstring(L, 2);
	lua_Number n = luaL_optnumber(L, 3, 0.0);
	// No buffer that large can be made: refused like a negative size.
	int64_t size = n < (lua_Number) LUA_EXACT_LIMIT ? luax_tosize(n) : -1;

	File::BufferMode bufmode;
	if (!File::getConstant(str, bufmode))
		return luaL_error(L, "Incorrect file buffer mode: %s", str);

	bool success = false;
	if (int failed = luax_catchio(L, [&]() { success = file->setBuffer(bufmode, size); }))
		return failed;

	luax_pushboolean(L, success);
	return 1;
}

int w_File_getBuffer(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	int64_t size = 0;
	File::BufferMode bufmode = file->getBuffer(size);
	const char *name = nullptr;

	if (!File::getConstant(bufmode, name))
		return luax_ioError(L, "Unknown file buffer mode.");

	lua_pushstring(L, name);
	lua_pushnumber(L, (lua_Number) size);
	return 2;
}

int w_File_getMode(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	File::Mode mode = file->getMode();
	const char *name = nullptr;

	if (!File::getConstant(mode, name))
		return luax_ioError(L, "Unknown file mode.");

	lua_pushstring(L, name);
	return 1;
}

int w_File_getFilename(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	luax_pushstring(L, file->getFilename());
	return 1;
}

int w_File_getExtension(lua_State *L)
{
	File *file = luax_checkfile(L, 1);
	luax_pushstring(L, file->getExtension());
	return 1;
}

} // anonymous

int64_t luax_tosize(lua_Number n)
{
	if (n != n || n <= -9223372036854775808.0)
		return INT64_MIN;
	if (n >= 9223372036854775808.0)
		return INT64_MAX;
	return (int64_t) n;
}

int64_t luax_checkwritesize(lua_State *L, int idx, uint64_t length)
{
	if (lua_isnoneornil(L, idx))
		return (int64_t) length;
	int64_t size = luax_tosize(luaL_checknumber(L, idx));
	// Never past the end of the data, however far past it the size points.
	if (size > 0 && (uint64_t) size > length)
		size = (int64_t) length;
	return size;
}

File *luax_checkfile(lua_State *L, int idx)
{
	return luax_checktype<File>(L, idx, TYPE_FILE);
}

DroppedFile *luax_checkdroppedfile(lua_State *L, int idx)
{
	return luax_checktype<DroppedFile>(L, idx, TYPE_DROPPED_FILE);
}

namespace
{

// Where a line iterator stands: the iterator's one upvalue. It holds a
// reference to the File of its own (let go by its finalizer), so nothing a
// script does to the closure, the debug library included, frees the File
// under it. The position is the iterator's own, apart from the file's, so it
// needs no tell or seek per line (each a system call on a folder's file).
struct LineCursor
{
	File *file;
	int64_t pos;
	bool closeAtEnd;
};

int w_LineCursor_gc(lua_State *L)
{
	LineCursor *cursor = (LineCursor *) lua_touserdata(L, 1);
	if (cursor != nullptr && cursor->file != nullptr)
	{
		cursor->file->release();
		cursor->file = nullptr;
	}
	return 0;
}

} // anonymous

void luax_pushlineiterator(lua_State *L, int idx, bool closeAtEnd)
{
	File *file = luax_checkfile(L, idx);
	LineCursor *cursor = (LineCursor *) lua_newuserdata(L, sizeof(LineCursor));
	*cursor = LineCursor{nullptr, 0, closeAtEnd};
	if (luaL_newmetatable(L, "dido.LineCursor"))
	{
		lua_pushcfunction(L, w_LineCursor_gc);
		lua_setfield(L, -2, "__gc");
	}
	lua_setmetatable(L, -2);
	file->retain();
	cursor->file = file;
	lua_pushcclosure(L, w_File_lines_i, 1);
}

int w_File_lines_i(lua_State *L)
{
	// Only the debug library can take the cursor away or end it early.
	LineCursor *cursor = (LineCursor *) lua_touserdata(L, lua_upvalueindex(1));
	if (cursor == nullptr || cursor->file == nullptr)
		return luaL_error(L, "The line iterator has no file.");
	File *file = cursor->file;
	int64_t pos = cursor->pos;

	// The line is found where the file's read-ahead holds it (peekAt leaves
	// the file's position alone, and a deflated entry is inflated once);
	// only a line longer than what is there asks for more. It is copied out
	// before Lua allocates: the collector may run finalizers, and one could
	// read this same file meanwhile.
	char shortLine[1024];
	std::string longLine;
	size_t length = 0;
	size_t kept = 0;
	bool found = false;
	const char *error = nullptr;
	std::string message;
	{
		// Held until the line is copied out: another thread's read or close
		// would move the read-ahead the line lies in.
		thread::Lock lock(file->getMutex());
		try
		{
			const char *data = nullptr;
			int64_t want = 1;
			int64_t scanned = 0;
			while (true)
			{
				int64_t n = file->peekAt((uint64_t) pos, want, data);
				if (n < 0)
				{
					error = "Could not read from file.";
					break;
				}

				const char *newline = n > scanned ? (const char *) memchr(data + scanned, '\n', (size_t) (n - scanned)) : nullptr;
				if (newline != nullptr)
				{
					length = (size_t) (newline - data);
					found = true;
					break;
				}
				if (n < want)
				{
					// The end of the file: what is left is the last line.
					length = (size_t) n;
					break;
				}

				scanned = n;
				want = n * 2;
			}

			if (error == nullptr)
			{
				kept = length > 0 && data[length - 1] == '\r' ? length - 1 : length;
				if (kept <= sizeof(shortLine))
				{
					// Hides the size's bound from the compiler, which would
					// otherwise inline a string move slower than memcpy for the
					// short lines that are the most.
					size_t count = kept;
					__asm__("" : "+r"(count));
					if (count > 0)
						memcpy(shortLine, data, count);
				}
				else
					longLine.assign(data, kept);
			}
		}
		catch (const std::bad_alloc &)
		{
			error = "Out of memory.";
		}
		catch (const std::exception &e)
		{
			message = e.what();
			error = message.c_str();
		}
	}

	if (error != nullptr)
	{
		// peekAt refuses a file that left read mode; saying so here keeps a
		// second virtual call off every line.
		if (file->getMode() != File::MODE_READ)
			error = "File needs to stay in read mode.";
		lua_pushstring(L, error);
		std::string().swap(message);
		std::string().swap(longLine);
		return lua_error(L);
	}

	if (!found && length == 0)
	{
		// A file the script had open stays open where the script left it.
		if (cursor->closeAtEnd)
			file->close();
		return 0;
	}

	cursor->pos = pos + (int64_t) length + (found ? 1 : 0);

	if (kept <= sizeof(shortLine))
		lua_pushlstring(L, shortLine, kept);
	else
		luax_pushstring(L, longLine);
	return 1;
}

const luaL_Reg w_File_functions[] = {
	{"getSize", w_File_getSize},
	{"open", w_File_open},
	{"close", w_File_close},
	{"isOpen", w_File_isOpen},
	{"read", w_File_read},
	{"write", w_File_write},
	{"flush", w_File_flush},
	{"isEOF", w_File_isEOF},
	{"tell", w_File_tell},
	{"seek", w_File_seek},
	{"lines", w_File_lines},
	{"setBuffer", w_File_setBuffer},
	{"getBuffer", w_File_getBuffer},
	{"getMode", w_File_getMode},
	{"getFilename", w_File_getFilename},
	{"getExtension", w_File_getExtension},
	{nullptr, nullptr}
};

int luaopen_file(lua_State *L)
{
	return luax_register_type(L, TYPE_FILE, "File", w_File_functions, nullptr);
}

int luaopen_droppedfile(lua_State *L)
{
	return luax_register_type(L, TYPE_DROPPED_FILE, "DroppedFile", w_File_functions, nullptr);
}

} // filesystem
} // dido
