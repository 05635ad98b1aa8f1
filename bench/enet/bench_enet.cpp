// ENet round trips over loopback: a server and a client host serviced in turn
// on one thread, the client sending a reliable packet and waiting for its
// echo. The same exchange runs through the enet Lua module and as plain C on
// ENet, in turns; wall time, as the sockets are the work.
#include "common/runtime.h"
#include "libraries/enet/lua-enet.h"
#include "compare.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace dido;

namespace
{

// Run once with the payload size as its argument. Port 0 lets the system pick a free port, which
// is read back for the client to dial. Both hosts share one thread, so the loop services them
// alternately until each has seen the connect event. roundtrips stays global because LuaRun::run
// looks it up by name.
const char *LUA_SETUP = R"(
	local size = ...
	local enet = require("enet")
	server = assert(enet.host_create("127.0.0.1:0"))
	local port = server:get_socket_address():match(":(%d+)$")
	client = assert(enet.host_create())
	local peer = client:connect("127.0.0.1:" .. port)
	local up, down
	repeat
		local e = client:service(1)
		if e and e.type == "connect" then up = true end
		e = server:service(1)
		if e and e.type == "connect" then down = true end
	until up and down

	local payload = ("p"):rep(size)
	function roundtrips(n)
		local got = 0
		for i = 1, n do
			peer:send(payload)
			client:flush()
			local e
			repeat e = server:service(1) until e and e.type == "receive"
			e.peer:send(e.data)
			server:flush()
			repeat e = client:service(1) until e and e.type == "receive"
			got = got + #e.data
		end
		return got
	end
)";

void check(lua_State *L, int status)
{
	if (status != 0)
		throw bench::Failure(lua_tostring(L, -1));
}

// Connects once in the constructor, so the turns reuse one connection and the handshake stays out
// of the timing.
struct LuaRun
{
	lua_State *L;

	explicit LuaRun(int size)
		: L(luax_newstate())
	{
		luax_preload(L, luaopen_enet, "enet");
		// Loading only compiles the chunk; the call below runs it with size as its "...".
		check(L, luaL_loadstring(L, LUA_SETUP));
		lua_pushinteger(L, size);
		check(L, lua_pcall(L, 1, 0, 0));
	}

	~LuaRun()
	{
		lua_close(L);
	}

	// The bytes echoed back to the client in the last run.
	double echoed = 0;

	double run(int n)
	{
		lua_getglobal(L, "roundtrips");
		lua_pushinteger(L, n);
		// The function and its argument are pushed before the clock starts, so only the call is
		// timed.
		double t = bench::timeOf([&] { check(L, lua_pcall(L, 1, 1, 0)); });
		echoed = lua_tonumber(L, -1);
		lua_pop(L, 1);
		return t;
	}
};

// The same exchange in C, the way a small program on ENet would write it.
struct CRun
{
	ENetHost *server;
	ENetHost *client;
	ENetPeer *peer;
	// Packets take their first size bytes from here, so size must not exceed 1024; the 1 KB figure
	// uses it all.
	char payload[1024];
	int size;

	explicit CRun(int size)
		: size(size)
	{
		enet_initialize();
		memset(payload, 'p', sizeof(payload));

		ENetAddress address;
		enet_address_set_host(&address, "127.0.0.1");
		address.port = 0;
		server = enet_host_create(&address, 64, 1, 0, 0);
		client = enet_host_create(nullptr, 64, 1, 0, 0);
		if (server == nullptr || client == nullptr)
			abort();

		ENetAddress bound;
		enet_socket_get_address(server->socket, &bound);
		// Only the port is needed from the socket; the host is the loopback address set above.
		bound.host = address.host;
		peer = enet_host_connect(client, &bound, 1, 0);

		bool up = false, down = false;
		ENetEvent event;
		while (!up || !down)
		{
			if (enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
				up = true;
			if (enet_host_service(server, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
				down = true;
		}
	}

	~CRun()
	{
		enet_host_destroy(client);
		enet_host_destroy(server);
	}

	// Drops events other than a received packet. The caller owns the packet left in event and must
	// destroy it.
	void awaitPacket(ENetHost *host, ENetEvent &event)
	{
		while (true)
		{
			if (enet_host_service(host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
				return;
		}
	}

	double echoed = 0;

	double run(int n)
	{
		return bench::timeOf([&] { exchange(n); });
	}

	void exchange(int n)
	{
		// Restarted each run, so the total covers one run, like got in the Lua loop.
		echoed = 0;
		ENetEvent event;
		for (int i = 0; i < n; i++)
		{
			enet_peer_send(peer, 0, enet_packet_create(payload, size, ENET_PACKET_FLAG_RELIABLE));
			// Sends the queued packet now: the client is not serviced while the server waits
			// below, so without this the wait would never end.
			enet_host_flush(client);

			awaitPacket(server, event);
			ENetPeer *from = event.peer;
			// Copies the received bytes, so the incoming packet can be destroyed before the echo
			// is sent.
			ENetPacket *echo = enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE);
			enet_packet_destroy(event.packet);
			enet_peer_send(from, 0, echo);
			enet_host_flush(server);

			awaitPacket(client, event);
			echoed += (double) event.packet->dataLength;
			enet_packet_destroy(event.packet);
		}
	}
};

// Both sides connect before compare starts timing. Each run should echo n times size bytes, 2000 *
// 16 = 32,000 for the small packet, and the check compares the two totals.
void roundTrips(benchmark::State &state, int size, const char *name)
{
	const int n = 2000;
	LuaRun lua(size);
	CRun c(size);
	bench::Figure f;
	f.name = name;
	f.items = n;
	f.unit = "trip";
	bench::compare(state, f, [&] { return lua.run(n); }, [&] { return c.run(n); },
		[&] { return bench::same("bytes echoed", lua.echoed, c.echoed); });
}

void BM_EnetRoundTrip16B(benchmark::State &state)
{
	roundTrips(state, 16, "enet round trip, 16-byte reliable packet");
}
DIDO_FIGURE(BM_EnetRoundTrip16B);

void BM_EnetRoundTrip1KB(benchmark::State &state)
{
	roundTrips(state, 1024, "enet round trip, 1 KB reliable packet");
}
DIDO_FIGURE(BM_EnetRoundTrip1KB);

} // anonymous
