/*
 * Runs a Lua data file in a private interpreter and copies the table it returns into plain Answer
 * values. parseAnswers makes the state and calls run through lua_pcall; run loads the text and
 * hands its result to convert. The limits on memory, instructions and size surface as Lua errors,
 * which the pcall turns into a false return. The store reads the file once: answers() gives out a
 * fixed copy of it, while takeAnswer removes items from the store's own tree under its mutex.
 */
#include "Answers.h"
#include "Log.h"

#include <lua.hpp>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace dido
{
namespace platform
{

// The nil answers are never destroyed: the services' threads may still read
// answers while the process exits.
const Answer &Answer::operator[](const std::string &key) const
{
	static const Answer &nil = *new Answer;
	auto it = fields.find(key);
	return it == fields.end() ? nil : it->second;
}

const Answer &Answer::operator[](size_t index) const
{
	static const Answer &nil = *new Answer;
	return index < items.size() ? items[index] : nil;
}

namespace
{

const size_t MEMORY_LIMIT = 16 << 20;
const int HOOK_EVERY = 1000;
const int HOOK_LIMIT = 10000; // 10 million instructions
const int MAX_DEPTH = 32;
// A table may hold itself many times over: copying stops at this many values.
const size_t MAX_VALUES = 200000;

struct Budget
{
	size_t used = 0;
	int hooks = 0;
};

// Follows the lua_Alloc contract: size 0 frees, and osize counts only for a non-null block. A null
// for a growing block makes Lua raise a memory error. With 16777116 bytes used, growing a block
// from 50 to 150 reaches exactly 16777216 and passes; growing it to 200 is refused.
void *limitedAlloc(void *ud, void *ptr, size_t osize, size_t nsize)
{
	Budget *budget = static_cast<Budget *>(ud);
	if (nsize == 0)
	{
		budget->used -= ptr != nullptr ? osize : 0;
		free(ptr);
		return nullptr;
	}
	size_t old = ptr != nullptr ? osize : 0;
	if (nsize > old && budget->used - old + nsize > MEMORY_LIMIT)
		return nullptr;
	void *p = realloc(ptr, nsize);
	if (p != nullptr)
		budget->used = budget->used - old + nsize;
	return p;
}

// The allocator's user data doubles as the hook's way to the budget, so nothing has to be stored
// inside the Lua state.
Budget *budgetOf(lua_State *L)
{
	void *ud = nullptr;
	lua_getallocf(L, &ud);
	return static_cast<Budget *>(ud);
}

void countHook(lua_State *L, lua_Debug *)
{
	if (++budgetOf(L)->hooks > HOOK_LIMIT)
		luaL_error(L, "the answers run too long");
}

// Copies the value at index into out. The count in values is shared by the whole recursion, so it
// limits the total and not one table.
void convert(lua_State *L, int index, int depth, size_t &values, Answer &out)
{
	if (++values > MAX_VALUES)
		luaL_error(L, "the answers are too big");
	switch (lua_type(L, index))
	{
	case LUA_TBOOLEAN:
		out.kind = Answer::KIND_BOOLEAN;
		out.b = lua_toboolean(L, index) != 0;
		break;
	case LUA_TNUMBER:
		out.kind = Answer::KIND_NUMBER;
		out.n = lua_tonumber(L, index);
		break;
	case LUA_TSTRING:
	{
		size_t len = 0;
		const char *s = lua_tolstring(L, index, &len);
		out.kind = Answer::KIND_STRING;
		out.s.assign(s, len);
		break;
	}
	case LUA_TTABLE:
	{
		out.kind = Answer::KIND_TABLE;
		if (depth >= MAX_DEPTH) // also ends a table that holds itself
			break;
		// The pushes below move the top, so a relative index is made absolute first: with three
		// values on the stack, -1 becomes 3.
		if (index < 0)
			index = lua_gettop(L) + index + 1;
		// Each level keeps its value on the stack while the next one runs, so room is asked for
		// again at every depth.
		luaL_checkstack(L, 4, "answers nested too deep");
		size_t n = lua_objlen(L, index);
		for (size_t i = 1; i <= n; i++)
		{
			lua_rawgeti(L, index, (int) i);
			out.items.emplace_back();
			convert(L, -1, depth + 1, values, out.items.back());
			lua_pop(L, 1);
		}
		lua_pushnil(L);
		while (lua_next(L, index) != 0)
		{
			// The type is tested before lua_tolstring, which would turn a number key into a string
			// in place and break lua_next. It also skips the sequence items copied above.
			if (lua_type(L, -2) == LUA_TSTRING)
			{
				size_t len = 0;
				const char *key = lua_tolstring(L, -2, &len);
				convert(L, -1, depth + 1, values, out.fields[std::string(key, len)]);
			}
			lua_pop(L, 1);
		}
		break;
	}
	default:
		break; // functions and the like carry no answer
	}
}

// Runs inside the pcall with two light userdata: the source text at index 1 and the Answer to fill
// at index 2.
int run(lua_State *L)
{
	const std::string *text = static_cast<const std::string *>(lua_touserdata(L, 1));
	if (luaL_loadbufferx(L, text->data(), text->size(), "=answers", "t") != 0)
		return lua_error(L);
	lua_newtable(L);
	// Replaces the chunk's globals with the new empty table, so the data file finds no functions
	// to call by name.
	lua_setfenv(L, -2);
	lua_call(L, 0, 1);
	if (!lua_istable(L, -1) && !lua_isnil(L, -1))
		return luaL_error(L, "the answers do not return a table");
	Answer *out = static_cast<Answer *>(lua_touserdata(L, 2));
	size_t values = 0;
	convert(L, -1, 0, values, *out);
	return 0;
}

} // anonymous

bool parseAnswers(const std::string &text, Answer &out, std::string &error)
{
	// Declared before the state and used until lua_close returns, because closing frees its blocks
	// through limitedAlloc.
	Budget budget;
	lua_State *L = lua_newstate(limitedAlloc, &budget);
	if (L == nullptr)
	{
		error = "no Lua state";
		return false;
	}
	// Hooks see every instruction only in the interpreter.
	luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
	lua_sethook(L, countHook, LUA_MASKCOUNT, HOOK_EVERY);

	Answer result;
	lua_pushcfunction(L, run);
	lua_pushlightuserdata(L, const_cast<std::string *>(&text));
	lua_pushlightuserdata(L, &result);
	int status = lua_pcall(L, 2, 0, 0);
	if (status != 0)
	{
		const char *message = lua_tostring(L, -1);
		// The message belongs to the Lua state, so it is copied into error before lua_close.
		error = status == LUA_ERRMEM ? "the answers are too big" : (message != nullptr ? message : "the answers failed");
	}
	lua_close(L);
	if (status != 0)
		return false;

	if (result.kind == Answer::KIND_NIL)
		result.kind = Answer::KIND_TABLE;
	// Reached only on success: after a failure out keeps what it held.
	out = std::move(result);
	return true;
}

namespace
{

struct Store
{
	std::mutex mutex;
	Answer root;
};

Store &store()
{
	// The static initialiser makes the first caller read the file while other threads wait. On a
	// read or parse failure the root stays an empty table.
	static Store *s = []() {
		Store *st = new Store;
		st->root.kind = Answer::KIND_TABLE;
		const char *path = getenv("DIDO_PLATFORM_ANSWERS");
		if (path == nullptr || *path == '\0')
			return st;

		std::ifstream file(path, std::ios::binary);
		std::stringstream text;
		text << file.rdbuf();
		std::string error;
		if (!file.is_open())
			zlogPlain("platform answers: could not read %s", path);
		else if (!parseAnswers(text.str(), st->root, error))
			zlogPlain("platform answers: %s", error.c_str());
		return st;
	}();
	return *s;
}

} // anonymous

const Answer &answers()
{
	// The lists taken from are the only part that changes after reading.
	static const Answer *snapshot = []() {
		Store &s = store();
		std::lock_guard<std::mutex> lock(s.mutex);
		return new Answer(s.root);
	}();
	return *snapshot;
}

Answer takeAnswer(const std::string &client, const std::string &list)
{
	Store &s = store();
	std::lock_guard<std::mutex> lock(s.mutex);
	// Looks up with find, as operator[] on the map would add an entry for an unknown client.
	auto c = s.root.fields.find(client);
	if (c == s.root.fields.end())
		return Answer();
	auto l = c->second.fields.find(list);
	if (l == c->second.fields.end() || l->second.items.empty())
		return Answer();
	// Moved out before the erase destroys it. A list of A and B gives A, then B, then nil.
	Answer next = std::move(l->second.items.front());
	l->second.items.erase(l->second.items.begin());
	return next;
}

} // platform
} // dido
