// Exported service calls through LuaJIT's FFI (interpreter only, as the
// engine runs it) beside the same C functions called from C: one request
// created, polled and deleted per round trip.
#include "common/runtime.h"
#include "services/dido_services.h"
#include "services/zrequest/ZRequest.h"

#include "compare.h"

// No service of its own creates requests without outside work: the
// benchmark's stand-in for a create_request_* function.
extern "C" __attribute__((visibility("default"))) int bench_create_request(int type)
{
	auto request = dido::platform::ZRequestManager::shared().createRequestWithType(type);
	return request ? request->getId() : -1;
}

namespace
{

using namespace dido;

const int CALLS = 100000;

void BM_RequestRoundTrip(benchmark::State &state)
{
	lua_State *L = luax_newstate();
	const char *code =
		"local ffi = require('ffi')\n"
		"ffi.cdef[[ int bench_create_request(int type);\n"
		"  int gkw_get_request_status(int id); void gkw_delete_request(int id); ]]\n"
		"local C = ffi.C\n"
		"return function(n)\n"
		"  local statuses = 0\n"
		"  for i = 1, n do\n"
		"    local id = C.bench_create_request(101)\n"
		"    statuses = statuses + C.gkw_get_request_status(id)\n"
		"    C.gkw_delete_request(id)\n"
		"  end\n"
		"  return statuses\n"
		"end\n";
	if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 1, 0) != 0)
	{
		bench::fail(state, lua_tostring(L, -1));
		lua_close(L);
		return;
	}
	int fn = luaL_ref(L, LUA_REGISTRYINDEX);

	bench::Figure figure;
	figure.name = "services: request round trip, ffi.C vs C";
	figure.items = CALLS;
	figure.unit = "trip";
	// The interpreter's FFI call against a direct call: shown for what it tells.
	figure.goal = 0;
	// Each side sums the statuses it read: every request was pending.
	double engineStatuses = 0, rawStatuses = 0;
	bench::compare(state, figure,
		[&] {
			double t = bench::cpuTimeOf([&] {
				lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
				lua_pushinteger(L, CALLS);
				if (lua_pcall(L, 1, 1, 0) != 0)
					throw bench::Failure(lua_tostring(L, -1));
			});
			engineStatuses = lua_tonumber(L, -1);
			lua_pop(L, 1);
			return t;
		},
		[&] {
			int statuses = 0;
			double t = bench::cpuTimeOf([&] {
				for (int i = 0; i < CALLS; i++)
				{
					int id = bench_create_request(101);
					statuses += gkw_get_request_status(id);
					gkw_delete_request(id);
				}
			});
			rawStatuses = statuses;
			return t;
		},
		[&] { return bench::same("statuses read", engineStatuses, rawStatuses) + bench::same("pending requests", rawStatuses, CALLS); });
	lua_close(L);
}
DIDO_FIGURE(BM_RequestRoundTrip);

} // anonymous
