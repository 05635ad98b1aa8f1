// The per-call cost of engine methods and the binding layer's other costs,
// each beside a bare C function doing the same work on a full userdata with
// a metatable: the call shape an engine method has, without the engine's
// checks.
#include "common/runtime.h"
#include "common/Variant.h"
#include "modules/image/ImageData.h"
#include "modules/math/RandomGenerator.h"
#include "compare.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <deque>
#include <mutex>
#include <vector>

extern "C" int luaopen_dido(lua_State *L);

using namespace dido;
using bench::Figure;

namespace
{

const int CALLS = 20000;

class Thing : public Object
{
public:
	int value = 7;
};

int w_Thing_getValue(lua_State *L)
{
	Thing *t = luax_checktype<Thing>(L, 1, TYPE_QUAD);
	lua_pushinteger(L, t->value);
	return 1;
}

const luaL_Reg thingFunctions[] = {{"getValue", w_Thing_getValue}, {nullptr, nullptr}};

void check(lua_State *L, int status)
{
	if (status != 0)
		throw bench::Failure(lua_tostring(L, -1));
}

// A state with the engine's modules, where scripts may make engine objects.
lua_State *engineState()
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	luax_preload(L, luaopen_dido, "dido");
	check(L, luaL_dostring(L, "require('dido') require('dido.math') require('dido.image') require('dido.thread')"));
	luax_register_type(L, TYPE_QUAD, "Quad", thingFunctions, nullptr);
	return L;
}

// A bare userdata of the given payload, with the methods in its metatable.
template <typename T>
T *pushBare(lua_State *L, const char *name, const luaL_Reg *methods)
{
	T *p = (T *) lua_newuserdata(L, sizeof(T));
	if (luaL_newmetatable(L, name))
	{
		lua_pushvalue(L, -1);
		lua_setfield(L, -2, "__index");
		for (const luaL_Reg *m = methods; m->name != nullptr; m++)
		{
			lua_pushcfunction(L, m->func);
			lua_setfield(L, -2, m->name);
		}
	}
	lua_setmetatable(L, -2);
	return p;
}

// A Lua value as text, for comparing two sides' results: numbers in full,
// tables by their sorted entries.
std::string valueText(lua_State *L, int idx)
{
	idx = luax_absindex(L, idx);
	char buf[64];
	switch (lua_type(L, idx))
	{
	case LUA_TNUMBER:
		snprintf(buf, sizeof(buf), "%.17g", lua_tonumber(L, idx));
		return buf;
	case LUA_TSTRING:
		return std::string("'") + lua_tostring(L, idx) + "'";
	case LUA_TBOOLEAN:
		return lua_toboolean(L, idx) ? "true" : "false";
	case LUA_TTABLE:
	{
		std::vector<std::string> entries;
		lua_pushnil(L);
		while (lua_next(L, idx))
		{
			entries.push_back(valueText(L, -2) + "=" + valueText(L, -1));
			lua_pop(L, 1);
		}
		std::sort(entries.begin(), entries.end());
		std::string t = "{";
		for (const std::string &e : entries)
			t += e + ",";
		return t + "}";
	}
	default:
		return lua_typename(L, lua_type(L, idx));
	}
}

// A compiled loop `local o, n = ... local r for i = 1, n do <before> r = <call>
// end`, run on o; the last call's first result is kept, to check the sides by.
struct Loop
{	// Passed to compare by std::ref: a copy would keep its own result.
	Loop(const Loop &) = delete;
	Loop &operator=(const Loop &) = delete;


	lua_State *L;
	int fn, object;
	std::string last;

	// Takes the object on top of the stack.
	Loop(lua_State *L, const char *call, const char *before = "") : L(L)
	{
		object = luaL_ref(L, LUA_REGISTRYINDEX);
		std::string code = std::string("local o, n = ... local r for i = 1, n do ") + before + " r = " + call + " end return r";
		check(L, luaL_loadstring(L, code.c_str()));
		fn = luaL_ref(L, LUA_REGISTRYINDEX);
	}

	double operator()()
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
		lua_rawgeti(L, LUA_REGISTRYINDEX, object);
		lua_pushinteger(L, CALLS);
		double t = bench::cpuTimeOf([&] { check(L, lua_pcall(L, 2, 1, 0)); });
		last = valueText(L, -1);
		lua_pop(L, 1);
		return t;
	}
};

// Both loops' calls returned the same.
bench::Check sameResult(const Loop &engine, const Loop &raw)
{
	return [&] { return bench::same("last call's result", engine.last, raw.last); };
}

Figure calls(const char *name, double goal = 1.2)
{
	Figure f;
	f.name = name;
	f.items = CALLS;
	f.unit = "call";
	f.goal = goal;
	f.turns = 41;
	return f;
}

int bare_getValue(lua_State *L)
{
	lua_pushinteger(L, ((Thing *) lua_touserdata(L, 1))->value);
	return 1;
}

void BM_CallProxyCheck(benchmark::State &state)
{
	lua_State *L = engineState();
	Thing *t = new Thing();
	luax_pushtype(L, TYPE_QUAD, t);
	t->release();
	Loop engine(L, "o:getValue()");
	const luaL_Reg m[] = {{"getValue", bare_getValue}, {nullptr, nullptr}};
	new (pushBare<Thing>(L, "bare.Thing", m)) Thing();
	Loop raw(L, "o:getValue()");
	bench::compare(state, calls("method call, object check only"), std::ref(engine), std::ref(raw), sameResult(engine, raw));
	lua_close(L);
}
DIDO_FIGURE(BM_CallProxyCheck);

int bare_random(lua_State *L)
{
	lua_pushnumber(L, (*(math::RandomGenerator **) lua_touserdata(L, 1))->random());
	return 1;
}

void randomFigure(benchmark::State &state, const char *name, const char *body, double goal)
{
	lua_State *L = engineState();
	check(L, luaL_dostring(L, "return dido.math.newRandomGenerator(7)"));
	// The bare generator starts where the engine's does, so both draw the same numbers.
	math::RandomGenerator rng;
	rng.setSeed(luax_checktype<math::RandomGenerator>(L, -1, TYPE_RANDOM_GENERATOR)->getSeed());
	Loop engine(L, body);
	const luaL_Reg m[] = {{"_random", bare_random}, {"random", bare_random}, {nullptr, nullptr}};
	*pushBare<math::RandomGenerator *>(L, "bare.Random", m) = &rng;
	Loop raw(L, body);
	bench::compare(state, calls(name, goal), std::ref(engine), std::ref(raw), sameResult(engine, raw));
	lua_close(L);
}

void BM_CallRandomNative(benchmark::State &state)
{
	randomFigure(state, "rng:_random()", "o:_random()", 1.2);
}
DIDO_FIGURE(BM_CallRandomNative);

// random() is Lua over _random, so it pays a Lua call more than the bare one.
void BM_CallRandom(benchmark::State &state)
{
	randomFigure(state, "rng:random() (Lua over _random)", "o:random()", 0);
}
DIDO_FIGURE(BM_CallRandom);

struct BarePixels
{
	std::vector<uint8_t> *data;
	int width, height;
};

int bare_getPixel(lua_State *L)
{
	BarePixels *p = (BarePixels *) lua_touserdata(L, 1);
	int x = (int) luaL_checknumber(L, 2), y = (int) luaL_checknumber(L, 3);
	if (x < 0 || y < 0 || x >= p->width || y >= p->height)
		return luaL_error(L, "out of range");
	const uint8_t *q = &(*p->data)[((size_t) y * p->width + x) * 4];
	lua_pushnumber(L, q[0]);
	lua_pushnumber(L, q[1]);
	lua_pushnumber(L, q[2]);
	lua_pushnumber(L, q[3]);
	return 4;
}

int bare_setPixel(lua_State *L)
{
	BarePixels *p = (BarePixels *) lua_touserdata(L, 1);
	int x = (int) luaL_checknumber(L, 2), y = (int) luaL_checknumber(L, 3);
	uint8_t c[4] = {(uint8_t) luaL_checknumber(L, 4), (uint8_t) luaL_checknumber(L, 5), (uint8_t) luaL_checknumber(L, 6),
		(uint8_t) luaL_optnumber(L, 7, 255)};
	if (x < 0 || y < 0 || x >= p->width || y >= p->height)
		return luaL_error(L, "out of range");
	memcpy(&(*p->data)[((size_t) y * p->width + x) * 4], c, 4);
	return 0;
}

int bare_getWidth(lua_State *L)
{
	lua_pushinteger(L, ((BarePixels *) lua_touserdata(L, 1))->width);
	return 1;
}

// Both sides start with pixel (5, 7) set to the same colour and must end with
// the same one.
void pixelFigure(benchmark::State &state, const char *name, const char *body)
{
	lua_State *L = engineState();
	check(L, luaL_dostring(L, "local d = dido.image.newImageData(64, 64) d:setPixel(5, 7, 1, 2, 3, 4) return d"));
	image::ImageData *data = luax_checktype<image::ImageData>(L, -1, TYPE_IMAGE_DATA);
	Loop engine(L, body);
	std::vector<uint8_t> pixels(64 * 64 * 4);
	const uint8_t start[4] = {1, 2, 3, 4};
	memcpy(&pixels[(7 * 64 + 5) * 4], start, 4);
	const luaL_Reg m[] = {{"getPixel", bare_getPixel}, {"setPixel", bare_setPixel}, {"getWidth", bare_getWidth}, {nullptr, nullptr}};
	*pushBare<BarePixels>(L, "bare.Pixels", m) = BarePixels{&pixels, 64, 64};
	Loop raw(L, body);
	auto pixel = [](const uint8_t *p) { return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]); };
	bench::compare(state, calls(name), std::ref(engine), std::ref(raw), [&] {
		const uint8_t *e = (const uint8_t *) data->getData() + (7 * 64 + 5) * 4;
		return bench::same("last call's result", engine.last, raw.last) + bench::same("pixel (5, 7)", pixel(e), pixel(&pixels[(7 * 64 + 5) * 4]));
	});
	lua_close(L);
}

// The cheapest engine method: the object check and one field.
void BM_CallGetWidth(benchmark::State &state)
{
	pixelFigure(state, "ImageData:getWidth", "o:getWidth()");
}
DIDO_FIGURE(BM_CallGetWidth);

void BM_CallGetPixel(benchmark::State &state)
{
	pixelFigure(state, "ImageData:getPixel", "o:getPixel(5, 7)");
}
DIDO_FIGURE(BM_CallGetPixel);

void BM_CallSetPixel(benchmark::State &state)
{
	pixelFigure(state, "ImageData:setPixel", "o:setPixel(5, 7, 10, 20, 30, 40)");
}
DIDO_FIGURE(BM_CallSetPixel);

// A locked queue of the values a channel carries, each with its kind, behind
// a checked self: what a channel between threads must at least do.
struct BareValue
{
	int type = LUA_TNIL;
	bool boolean = false;
	double number = 0;
	void *pointer = nullptr;
	std::string string;
};

struct BareQueue
{
	std::mutex m;
	std::deque<BareValue> q;
};

// The queue behind argument 1, whose metatable must be the closure's upvalue.
BareQueue *checkBareQueue(lua_State *L)
{
	if (!lua_getmetatable(L, 1) || !lua_rawequal(L, -1, lua_upvalueindex(1)))
		luaL_typerror(L, 1, "Queue");
	lua_pop(L, 1);
	return *(BareQueue **) lua_touserdata(L, 1);
}

int bare_push(lua_State *L)
{
	BareQueue *b = checkBareQueue(L);
	BareValue v;
	v.type = lua_type(L, 2);
	switch (v.type)
	{
	case LUA_TNIL:
	case LUA_TNONE:
		v.type = LUA_TNIL;
		break;
	case LUA_TBOOLEAN:
		v.boolean = lua_toboolean(L, 2);
		break;
	case LUA_TNUMBER:
		v.number = lua_tonumber(L, 2);
		break;
	case LUA_TSTRING:
	{
		size_t len;
		const char *p = lua_tolstring(L, 2, &len);
		v.string.assign(p, len);
		break;
	}
	case LUA_TLIGHTUSERDATA:
		v.pointer = lua_touserdata(L, 2);
		break;
	default:
		return luaL_argerror(L, 2, "boolean, number, string or light userdata expected");
	}
	std::lock_guard<std::mutex> l(b->m);
	b->q.push_back(std::move(v));
	return 0;
}

int bare_pop(lua_State *L)
{
	BareQueue *b = checkBareQueue(L);
	std::unique_lock<std::mutex> l(b->m);
	if (b->q.empty())
	{
		l.unlock();
		lua_pushnil(L);
		return 1;
	}
	BareValue v = std::move(b->q.front());
	b->q.pop_front();
	l.unlock();
	switch (v.type)
	{
	case LUA_TBOOLEAN:
		lua_pushboolean(L, v.boolean);
		break;
	case LUA_TNUMBER:
		lua_pushnumber(L, v.number);
		break;
	case LUA_TSTRING:
		lua_pushlstring(L, v.string.data(), v.string.size());
		break;
	case LUA_TLIGHTUSERDATA:
		lua_pushlightuserdata(L, v.pointer);
		break;
	default:
		lua_pushnil(L);
	}
	return 1;
}

void BM_CallChannelPushPop(benchmark::State &state)
{
	lua_State *L = engineState();
	check(L, luaL_dostring(L, "return dido.thread.newChannel()"));
	Loop engine(L, "o:pop()", "o:push(i)");
	BareQueue queue;
	*(BareQueue **) lua_newuserdata(L, sizeof(BareQueue *)) = &queue;
	// The methods check their self against the metatable, their upvalue.
	lua_newtable(L);
	lua_pushvalue(L, -1);
	lua_setfield(L, -2, "__index");
	for (const luaL_Reg &r : {luaL_Reg{"push", bare_push}, luaL_Reg{"pop", bare_pop}})
	{
		lua_pushvalue(L, -1);
		lua_pushcclosure(L, r.func, 1);
		lua_setfield(L, -2, r.name);
	}
	lua_setmetatable(L, -2);
	Loop raw(L, "o:pop()", "o:push(i)");
	Figure f = calls("Channel:push + Channel:pop");
	f.unit = "pair";
	bench::compare(state, f, std::ref(engine), std::ref(raw), sameResult(engine, raw));
	lua_close(L);
}
DIDO_FIGURE(BM_CallChannelPushPop);

void BM_PushCachedProxy(benchmark::State &state)
{
	lua_State *L = engineState();
	Thing *t = new Thing();
	luax_pushtype(L, TYPE_QUAD, t);
	for (auto _ : state)
	{
		luax_pushtype(L, TYPE_QUAD, t);
		lua_pop(L, 1);
	}
	lua_close(L);
	t->release();
}
BENCHMARK(BM_PushCachedProxy);

// The plain C binding's proxy: a full userdata holding a reference to the
// object, with a metatable whose collector releases it, kept in a weak cache
// by the object's address; the cache and the metatable as integer registry
// references.
struct BareBinding
{
	int cache = LUA_NOREF, metatable = LUA_NOREF;

	static int gc(lua_State *L)
	{
		Object **p = (Object **) lua_touserdata(L, 1);
		if (p[1] != nullptr)
			p[1]->release();
		p[1] = nullptr;
		return 0;
	}

	explicit BareBinding(lua_State *L)
	{
		lua_newtable(L);
		lua_newtable(L);
		lua_pushliteral(L, "v");
		lua_setfield(L, -2, "__mode");
		lua_setmetatable(L, -2);
		cache = luaL_ref(L, LUA_REGISTRYINDEX);
		lua_newtable(L);
		lua_pushcfunction(L, gc);
		lua_setfield(L, -2, "__gc");
		metatable = luaL_ref(L, LUA_REGISTRYINDEX);
	}

	// The object's proxy, from the cache or new. Not inlined, so that an
	// instruction count can find it.
	__attribute__((noinline)) void push(lua_State *L, Object *o)
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, cache);
		lua_pushlightuserdata(L, o);
		lua_rawget(L, -2);
		if (lua_type(L, -1) == LUA_TUSERDATA && ((Object **) lua_touserdata(L, -1))[1] == o)
		{
			lua_remove(L, -2);
			return;
		}
		lua_pop(L, 1);
		Object **p = (Object **) lua_newuserdata(L, sizeof(void *) * 2);
		p[0] = nullptr;
		p[1] = o;
		o->retain();
		lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
		lua_setmetatable(L, -2);
		lua_pushlightuserdata(L, o);
		lua_pushvalue(L, -2);
		lua_rawset(L, -4);
		lua_remove(L, -2);
	}
};

// A new proxy against the plain C binding's push of the same.
void BM_PushNewProxy(benchmark::State &state)
{
	lua_State *L = engineState();
	BareBinding bare(L);
	const int N = 4000;
	Figure f;
	f.name = "new object proxy";
	f.items = N;
	f.unit = "push";
	f.goal = 1.2;
	f.turns = 21;
	// Each side counts the proxies it made. The collector runs during the
	// timing and may already have taken some of the proxies, so after it,
	// with the collector stopped, every object is pushed again: each must then
	// be held by a proxy (a live one from the cache or a new one; an old one
	// may still wait for its collector).
	double engineMade = 0, rawMade = 0;
	auto side = [&](double &made, const std::function<void(Thing *)> &push, const std::function<bool(Thing *)> &holds) {
		std::vector<Thing *> things(N);
		for (auto &t : things)
			t = new Thing();
		double s = bench::cpuTimeOf([&] {
			for (Thing *t : things)
			{
				push(t);
				lua_pop(L, 1);
			}
		});
		lua_gc(L, LUA_GCSTOP, 0);
		made = 0;
		for (Thing *t : things)
		{
			push(t);
			made += holds(t) && t->getReferenceCount() >= 2;
			lua_pop(L, 1);
			t->release();
		}
		lua_gc(L, LUA_GCRESTART, 0);
		lua_gc(L, LUA_GCCOLLECT, 0);
		return s;
	};
	auto engine = [&] {
		return side(engineMade, [&](Thing *t) { luax_pushtype(L, TYPE_QUAD, t); },
			[&](Thing *t) {
				Proxy *p = (Proxy *) lua_touserdata(L, -1);
				return p != nullptr && p->object == t;
			});
	};
	auto raw = [&] {
		return side(rawMade, [&](Thing *t) { bare.push(L, t); },
			[&](Thing *t) {
				Object **p = (Object **) lua_touserdata(L, -1);
				return p != nullptr && p[1] == t;
			});
	};
	bench::compare(state, f, std::ref(engine), std::ref(raw), [&] {
		return bench::same("proxies made by the engine", engineMade, N) + bench::same("proxies made", engineMade, rawMade);
	});
	lua_close(L);
}
DIDO_FIGURE(BM_PushNewProxy);

const char *SMALL_TABLE = "return {1, 2, 3, x = 'y', name = 'a string of some length', flag = true}";

// A flat table through a Variant and back, against the same copy made by
// hand with the Lua API between two tables.
void BM_VariantSmallTable(benchmark::State &state)
{
	lua_State *L = engineState();
	check(L, luaL_dostring(L, SMALL_TABLE));
	int src = lua_gettop(L);
	const int N = 10000;
	Figure f;
	f.name = "flat table through a Variant";
	f.items = N;
	f.unit = "table";
	f.goal = 3.0;
	// Each side's last copy, as text, against the source's.
	std::string engineCopy, rawCopy, source = valueText(L, src);
	auto engine = [&] {
		double t = bench::cpuTimeOf([&] {
			for (int i = 0; i < N - 1; i++)
			{
				Variant v = Variant::fromLua(L, src, true);
				v.toLua(L);
				lua_pop(L, 1);
			}
			Variant v = Variant::fromLua(L, src, true);
			v.toLua(L);
		});
		engineCopy = valueText(L, -1);
		lua_pop(L, 1);
		return t;
	};
	auto raw = [&] {
		double t = bench::cpuTimeOf([&] {
			for (int i = 0; i < N; i++)
			{
				if (i > 0)
					lua_pop(L, 1);
				lua_createtable(L, 0, 6);
				lua_pushnil(L);
				while (lua_next(L, src))
				{
					lua_pushvalue(L, -2);
					lua_insert(L, -2);
					lua_settable(L, -4);
				}
			}
		});
		rawCopy = valueText(L, -1);
		lua_pop(L, 1);
		return t;
	};
	bench::compare(state, f, std::ref(engine), std::ref(raw),
		[&] { return bench::same("engine copy against the source", engineCopy, source) + bench::same("copy", engineCopy, rawCopy); });
	lua_close(L);
}
DIDO_FIGURE(BM_VariantSmallTable);

} // anonymous
