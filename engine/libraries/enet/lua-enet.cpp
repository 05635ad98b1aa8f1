// ENet for Lua. Hosts and peers are full userdata holding one pointer; a peer
// userdata is cleared when its host is destroyed, so it can never reach the
// freed peer array.
#include "lua-enet.h"
#include "common/runtime.h"

#include <enet/enet.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{

const char *HOST_MT = "enet_host";
const char *PEER_MT = "enet_peer";
// Registry key of the table that maps a peer's address to its Lua object. Each Lua state has its
// own.
const char *PEER_CACHE = "enet_peers";

// Truncates a Lua number argument to an integer.
enet_uint32 checkuint(lua_State *L, int idx)
{
	return (enet_uint32) luaL_checkinteger(L, idx);
}

// Splits "host:port" at the first colon; "*" may stand for either half. Without a colon the port
// is empty and is refused below. luaL_error does not return, so each failed check ends the call.
void parse_address(lua_State *L, const char *addr_str, ENetAddress *address)
{
	const char *colon = strchr(addr_str, ':');
	size_t host_len = colon != nullptr ? (size_t) (colon - addr_str) : strlen(addr_str);
	const char *port_start = colon != nullptr ? colon + 1 : addr_str + host_len;
	size_t port_len = strlen(port_start);

	// One less than each buffer below, which leaves room for the terminating zero.
	if (host_len > 127 || port_len > 31)
		luaL_error(L, "Hostname too long");

	char host_str[128];
	char port_str[32];
	memcpy(host_str, addr_str, host_len);
	host_str[host_len] = '\0';
	memcpy(port_str, port_start, port_len);
	port_str[port_len] = '\0';

	if (host_str[0] == '\0')
		luaL_error(L, "Failed to parse address");
	if (port_str[0] == '\0')
		luaL_error(L, "Missing port in address");

	if (strcmp(host_str, "*") == 0)
		address->host = ENET_HOST_ANY;
	else if (enet_address_set_host(address, host_str) != 0)
		luaL_error(L, "Failed to resolve host name");

	if (strcmp(port_str, "*") == 0)
	{
		address->port = ENET_PORT_ANY;
		return;
	}

	// Only a whole decimal port: "99999" or "12abc" must not quietly become
	// some other port.
	long port = 0;
	for (const char *c = port_str; *c != '\0'; c++)
	{
		// The limit is tested after every digit, so port cannot pass 655359 and overflow, however
		// long the digits run.
		if (*c < '0' || *c > '9' || (port = port * 10 + (*c - '0')) > 65535)
			luaL_error(L, "Invalid port in address");
	}
	address->port = (enet_uint16) port;
}

// The packet of send and broadcast from the arguments at idx (data), idx + 1
// (channel) and idx + 2 (flag); null for a channel no peer can have.
ENetPacket *read_packet(lua_State *L, int idx, enet_uint8 *channel_id)
{
	size_t size;
	const char *data = luaL_checklstring(L, idx, &size);
	int argc = lua_gettop(L);

	enet_uint32 flags = ENET_PACKET_FLAG_RELIABLE;
	*channel_id = 0;

	// The flag is read before the channel, so an unknown flag raises an error even when the
	// channel would be refused.
	if (argc >= idx + 2 && !lua_isnil(L, idx + 2))
	{
		const char *flag_str = luaL_checkstring(L, idx + 2);
		if (strcmp("unsequenced", flag_str) == 0)
			flags = ENET_PACKET_FLAG_UNSEQUENCED;
		else if (strcmp("reliable", flag_str) == 0)
			flags = ENET_PACKET_FLAG_RELIABLE;
		else if (strcmp("unreliable", flag_str) == 0)
			flags = 0;
		else
			luaL_error(L, "Unknown packet flag: %s", flag_str);
	}

	// A channel ENet cannot name (past 255, negative, NaN) must not wrap onto
	// another one: it is refused like any channel the peer does not have.
	if (argc >= idx + 1 && !lua_isnil(L, idx + 1))
	{
		lua_Number channel = luaL_checknumber(L, idx + 1);
		// Written as a negated range because NaN fails both comparisons and so lands here too.
		// Fractions are cut off: 255.5 becomes channel 255.
		if (!(channel >= 0 && channel < 256))
			return nullptr;
		*channel_id = (enet_uint8) channel;
	}

	// Made last, since a Lua error from an argument check would leak it. ENet copies the bytes
	// under these flags, so the Lua string may be collected while the packet waits to be sent.
	ENetPacket *packet = enet_packet_create(data, size, flags);
	if (packet == nullptr)
		luaL_error(L, "Failed to create packet");
	return packet;
}

// One Lua object per peer slot, cached weakly by the peer's address.
void push_peer(lua_State *L, ENetPeer *peer)
{
	lua_getfield(L, LUA_REGISTRYINDEX, PEER_CACHE);
	lua_pushlightuserdata(L, peer);
	lua_rawget(L, -2);

	// Either this slot was not handed out before, or its object has been collected. A fresh object
	// is as good as the old one, as it holds nothing but the pointer.
	if (lua_isnil(L, -1))
	{
		lua_pop(L, 1);
		ENetPeer **ud = (ENetPeer **) lua_newuserdata(L, sizeof(ENetPeer *));
		*ud = peer;
		luaL_getmetatable(L, PEER_MT);
		lua_setmetatable(L, -2);

		lua_pushlightuserdata(L, peer);
		lua_pushvalue(L, -2);
		// The stack is cache, object, key, object, so -4 is the cache. The object stays on top as
		// the result.
		lua_rawset(L, -4);
	}

	// Takes the cache out from under the object, leaving one value pushed.
	lua_remove(L, -2);
}

void push_event(lua_State *L, ENetEvent *event)
{
	lua_newtable(L);

	if (event->peer != nullptr)
	{
		push_peer(L, event->peer);
		lua_setfield(L, -2, "peer");
	}

	switch (event->type)
	{
	case ENET_EVENT_TYPE_CONNECT:
		lua_pushinteger(L, event->data);
		lua_setfield(L, -2, "data");
		lua_pushstring(L, "connect");
		break;
	case ENET_EVENT_TYPE_DISCONNECT:
		lua_pushinteger(L, event->data);
		lua_setfield(L, -2, "data");
		lua_pushstring(L, "disconnect");
		break;
	case ENET_EVENT_TYPE_RECEIVE:
		// lua_pushlstring copies the bytes, so the packet, which is ours once the event is
		// delivered, can be destroyed below.
		lua_pushlstring(L, (const char *) event->packet->data, event->packet->dataLength);
		lua_setfield(L, -2, "data");
		lua_pushinteger(L, event->channelID);
		lua_setfield(L, -2, "channel");
		lua_pushstring(L, "receive");
		enet_packet_destroy(event->packet);
		break;
	case ENET_EVENT_TYPE_NONE:
	default:
		lua_pushstring(L, "none");
		break;
	}

	lua_setfield(L, -2, "type");
}

ENetHost *check_host(lua_State *L, int idx)
{
	ENetHost **host = (ENetHost **) luaL_checkudata(L, idx, HOST_MT);
	// The pointer is null once host_destroy has run; the userdata itself lives on as long as a
	// script holds it.
	if (*host == nullptr)
		luaL_error(L, "Tried to index a nil host!");
	return *host;
}

ENetPeer *check_peer(lua_State *L, int idx)
{
	ENetPeer **peer = (ENetPeer **) luaL_checkudata(L, idx, PEER_MT);
	if (*peer == nullptr)
		luaL_error(L, "Tried to use a peer of a destroyed host!");
	return *peer;
}

// Clears every cached peer object of a host that is going away, and drops its
// cache entries: a later host may get peers at the same addresses.
void forget_peers(lua_State *L, ENetHost *host)
{
	lua_getfield(L, LUA_REGISTRYINDEX, PEER_CACHE);
	// This also runs from a host's __gc, by way of host_destroy, so a missing cache is passed over
	// instead of raising an error.
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return;
	}

	for (size_t i = 0; i < host->peerCount; i++)
	{
		ENetPeer *peer = &host->peers[i];
		lua_pushlightuserdata(L, peer);
		lua_rawget(L, -2);
		// Slots that were not handed to Lua, or whose object was collected, have no entry.
		if (lua_isuserdata(L, -1))
		{
			ENetPeer **ud = (ENetPeer **) lua_touserdata(L, -1);
			*ud = nullptr;
		}
		lua_pop(L, 1);

		lua_pushlightuserdata(L, peer);
		lua_pushnil(L);
		lua_rawset(L, -3);
	}

	lua_pop(L, 1);
}

// A host bound to "*:port" listens on every interface and accepts any peer:
// ENet checks nobody, so a game that listens decides whom to trust.
int host_create(lua_State *L)
{
	ENetAddress address;
	bool have_address = true;
	size_t peer_count = 64;
	size_t channel_count = 1;
	enet_uint32 in_bandwidth = 0;
	enet_uint32 out_bandwidth = 0;

	// Without an address the host is not bound to a chosen port and serves for outgoing
	// connections.
	if (lua_gettop(L) == 0 || lua_isnil(L, 1))
		have_address = false;
	else
		parse_address(L, luaL_checkstring(L, 1), &address);

	// Falls through from the last argument down to the second, so a nil keeps its default:
	// host_create("*:6789", nil, 2) gives 64 peers and 2 channels.
	switch (lua_gettop(L))
	{
	case 5:
		if (!lua_isnil(L, 5))
			out_bandwidth = checkuint(L, 5);
		// fall through
	case 4:
		if (!lua_isnil(L, 4))
			in_bandwidth = checkuint(L, 4);
		// fall through
	case 3:
		if (!lua_isnil(L, 3))
			channel_count = (size_t) luaL_checkinteger(L, 3);
		// fall through
	case 2:
		if (!lua_isnil(L, 2))
			peer_count = (size_t) luaL_checkinteger(L, 2);
		break;
	default:
		break;
	}

	ENetHost *host = enet_host_create(have_address ? &address : nullptr, peer_count, channel_count, in_bandwidth, out_bandwidth);
	// Returned as nil and a message, not raised, so a script can go on to try another port.
	if (host == nullptr)
	{
		lua_pushnil(L);
		lua_pushstring(L, "enet: failed to create host (already listening?)");
		return 2;
	}

	ENetHost **ud = (ENetHost **) lua_newuserdata(L, sizeof(ENetHost *));
	*ud = host;
	// With this metatable set, __gc owns the host: dropping the last reference to the userdata
	// closes it and clears its peers.
	luaL_getmetatable(L, HOST_MT);
	lua_setmetatable(L, -2);
	return 1;
}

int linked_version(lua_State *L)
{
	ENetVersion v = enet_linked_version();
	lua_pushfstring(L, "%d.%d.%d", (int) ENET_VERSION_GET_MAJOR(v), (int) ENET_VERSION_GET_MINOR(v), (int) ENET_VERSION_GET_PATCH(v));
	return 1;
}

// Sends and receives, then returns at most one event, or nothing when the time-out passes. A
// script that wants to empty the queue calls it until it gets nil.
int host_service(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	enet_uint32 timeout = 0;
	if (lua_gettop(L) > 1)
	{
		// -1 would be a wait of some 49 days.
		lua_Number ms = luaL_checknumber(L, 2);
		// The negated form refuses NaN as well. 4294967296 is 2^32, the first value that no longer
		// fits enet_uint32.
		if (!(ms >= 0 && ms < 4294967296.0))
			return luaL_argerror(L, 2, "Invalid timeout");
		timeout = (enet_uint32) ms;
	}

	ENetEvent event;
	int out = enet_host_service(host, &event, timeout);
	if (out == 0)
		return 0;
	if (out < 0)
		return luaL_error(L, "Error during service");

	push_event(L, &event);
	return 1;
}

// Delivers an event that is already queued, without touching the socket; new traffic comes in
// through host_service.
int host_check_events(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	ENetEvent event;
	int out = enet_host_check_events(host, &event);
	if (out == 0)
		return 0;
	if (out < 0)
		return luaL_error(L, "Error checking event");

	push_event(L, &event);
	return 1;
}

// ENet's range coder reads a byte from every buffer it steps into without
// checking its length, and an empty packet is an empty buffer (with no data at
// all): so the coder only ever sees the buffers that hold bytes.
size_t compress_nonempty(void *context, const ENetBuffer *in_buffers, size_t in_count, size_t in_limit, enet_uint8 *out_data, size_t out_limit)
{
	// Copies the buffer descriptors, not the bytes. The empty ones add nothing to the total, so
	// in_limit still holds for the shortened list.
	ENetBuffer buffers[ENET_BUFFER_MAXIMUM];
	size_t count = 0;
	for (size_t i = 0; i < in_count && count < ENET_BUFFER_MAXIMUM; i++)
	{
		if (in_buffers[i].dataLength > 0)
			buffers[count++] = in_buffers[i];
	}
	// A result of 0 makes ENet send the data uncompressed.
	if (count == 0)
		return 0;
	return enet_range_coder_compress(context, buffers, count, in_limit, out_data, out_limit);
}

// Both ends must turn this on: a host without a compressor drops the compressed packets it
// receives. Returns false if the coder cannot be created.
int host_compress_with_range_coder(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	ENetCompressor compressor;
	memset(&compressor, 0, sizeof(compressor));
	compressor.context = enet_range_coder_create();
	if (compressor.context == nullptr)
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	compressor.compress = compress_nonempty;
	compressor.decompress = enet_range_coder_decompress;
	compressor.destroy = enet_range_coder_destroy;
	// ENet copies the struct, so a local will do. The host owns the context from here and frees it
	// through destroy.
	enet_host_compress(host, &compressor);
	lua_pushboolean(L, 1);
	return 1;
}

int host_connect(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	ENetAddress address;
	enet_uint32 data = 0;
	size_t channel_count = 1;

	parse_address(L, luaL_checkstring(L, 2), &address);

	// Falls through as in host_create: a nil channel count or data value keeps its default.
	switch (lua_gettop(L))
	{
	case 4:
		if (!lua_isnil(L, 4))
			data = checkuint(L, 4);
		// fall through
	case 3:
		if (!lua_isnil(L, 3))
			channel_count = (size_t) luaL_checkinteger(L, 3);
		break;
	default:
		break;
	}

	// The peer returned is still connecting; it can carry data once host_service reports its
	// connect event. Null mostly means that every peer slot of the host is in use.
	ENetPeer *peer = enet_host_connect(host, &address, channel_count, data);
	if (peer == nullptr)
		return luaL_error(L, "Failed to create peer");

	push_peer(L, peer);
	return 1;
}

int host_flush(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	enet_host_flush(host);
	return 0;
}

int host_broadcast(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	enet_uint8 channel_id;
	ENetPacket *packet = read_packet(L, 2, &channel_id);
	// A channel outside 0 to 255 sends nothing and raises no error; peer_send does the same.
	if (packet == nullptr)
		return 0;
	// Frees the packet itself when no peer took it.
	enet_host_broadcast(host, channel_id, packet);
	return 0;
}

int host_channel_limit(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	enet_host_channel_limit(host, (size_t) luaL_checkinteger(L, 2));
	return 0;
}

int host_bandwidth_limit(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	enet_uint32 in_bandwidth = checkuint(L, 2);
	enet_uint32 out_bandwidth = checkuint(L, 3);
	enet_host_bandwidth_limit(host, in_bandwidth, out_bandwidth);
	return 0;
}

int host_get_socket_address(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	ENetAddress address;
	memset(&address, 0, sizeof(address));
	enet_socket_get_address(host->socket, &address);

	lua_pushfstring(L, "%d.%d.%d.%d:%d",
		(int) (address.host & 0xFF), (int) ((address.host >> 8) & 0xFF),
		(int) ((address.host >> 16) & 0xFF), (int) ((address.host >> 24) & 0xFF),
		(int) address.port);
	return 1;
}

// Serves as both the destroy method and __gc. It reads the userdata directly instead of through
// check_host, so a second call, such as collection after an explicit destroy, does nothing.
int host_destroy(lua_State *L)
{
	ENetHost **host = (ENetHost **) luaL_checkudata(L, 1, HOST_MT);
	if (*host != nullptr)
	{
		// Must come first: it walks the host's peer array, which enet_host_destroy frees.
		forget_peers(L, *host);
		enet_host_destroy(*host);
	}
	*host = nullptr;
	return 0;
}

// ENet counts in 32 bits and nothing here resets the counter, so it wraps after 4 GiB.
int host_total_sent_data(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	lua_pushinteger(L, host->totalSentData);
	return 1;
}

int host_total_received_data(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	lua_pushinteger(L, host->totalReceivedData);
	return 1;
}

int host_service_time(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	lua_pushinteger(L, host->serviceTime);
	return 1;
}

int host_peer_count(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	lua_pushinteger(L, (lua_Integer) host->peerCount);
	return 1;
}

int host_get_peer(lua_State *L)
{
	ENetHost *host = check_host(L, 1);
	lua_Integer index = luaL_checkinteger(L, 2);
	// Lua counts from 1, so index 1 is slot 0 and peerCount is the last valid index.
	if (index < 1 || (size_t) index > host->peerCount)
		return luaL_argerror(L, 2, "Invalid peer index");

	// Slots without a connection are returned too; the peer's state method tells them apart.
	push_peer(L, &host->peers[index - 1]);
	return 1;
}

int peer_tostring(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	char host_str[128];
	enet_address_get_host_ip(&peer->address, host_str, sizeof(host_str));
	lua_pushfstring(L, "%s:%d", host_str, (int) peer->address.port);
	return 1;
}

// The number passed along to the other side, 0 when left out. An explicit nil counts as an
// argument here and raises an error.
enet_uint32 optdata(lua_State *L)
{
	return lua_gettop(L) > 1 ? checkuint(L, 2) : 0;
}

int peer_disconnect(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	enet_peer_disconnect(peer, optdata(L));
	return 0;
}

// Unlike peer_disconnect, this frees the slot at once, and host_service reports no disconnect
// event for it on this side.
int peer_disconnect_now(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	enet_peer_disconnect_now(peer, optdata(L));
	return 0;
}

// Packets already queued to the peer go out before the disconnect starts.
int peer_disconnect_later(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	enet_peer_disconnect_later(peer, optdata(L));
	return 0;
}

// Drops the connection without telling the other side, which notices through its own time-out.
int peer_reset(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	enet_peer_reset(peer);
	return 0;
}

int peer_ping(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	enet_peer_ping(peer);
	return 0;
}

int peer_receive(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	enet_uint8 channel_id = 0;
	// Accepted for compatibility; the packet's own channel is returned.
	if (lua_gettop(L) > 1)
		channel_id = (enet_uint8) luaL_checkinteger(L, 2);

	// Takes the next packet straight from the peer's queue, so host_service will not report it as
	// an event. ENet overwrites channel_id with the channel it came in on.
	ENetPacket *packet = enet_peer_receive(peer, &channel_id);
	if (packet == nullptr)
		return 0;

	lua_pushlstring(L, (const char *) packet->data, packet->dataLength);
	lua_pushinteger(L, channel_id);
	enet_packet_destroy(packet);
	return 2;
}

// Queues the packet; it leaves with the next host_service or host_flush.
int peer_send(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	enet_uint8 channel_id;
	ENetPacket *packet = read_packet(L, 2, &channel_id);
	if (packet == nullptr)
		return 0;

	// A refused packet (peer not connected, no such channel) is still ours.
	if (enet_peer_send(peer, channel_id, packet) < 0 && packet->referenceCount == 0)
		enet_packet_destroy(packet);
	return 0;
}

int peer_throttle_configure(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	enet_uint32 interval = checkuint(L, 2);
	enet_uint32 acceleration = checkuint(L, 3);
	enet_uint32 deceleration = checkuint(L, 4);
	enet_peer_throttle_configure(peer, interval, acceleration, deceleration);
	return 0;
}

int peer_ping_interval(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	if (!lua_isnoneornil(L, 2))
		enet_peer_ping_interval(peer, checkuint(L, 2));
	// Read back after setting, as ENet replaces 0 with its default interval; the result can
	// therefore differ from the argument.
	lua_pushinteger(L, peer->pingInterval);
	return 1;
}

// Not a plain query: ENet takes each 0 as its default, so calling this without arguments, or with
// nil for one of them, resets those values. The three results are read back from the peer and show
// what is now in force.
int peer_timeout(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	enet_uint32 timeout_limit = 0;
	enet_uint32 timeout_minimum = 0;
	enet_uint32 timeout_maximum = 0;

	switch (lua_gettop(L))
	{
	case 4:
		if (!lua_isnil(L, 4))
			timeout_maximum = checkuint(L, 4);
		// fall through
	case 3:
		if (!lua_isnil(L, 3))
			timeout_minimum = checkuint(L, 3);
		// fall through
	case 2:
		if (!lua_isnil(L, 2))
			timeout_limit = checkuint(L, 2);
		break;
	default:
		break;
	}

	enet_peer_timeout(peer, timeout_limit, timeout_minimum, timeout_maximum);

	lua_pushinteger(L, peer->timeoutLimit);
	lua_pushinteger(L, peer->timeoutMinimum);
	lua_pushinteger(L, peer->timeoutMaximum);
	return 3;
}

// The inverse of host_get_peer: finds the slot by address and adds 1, so slot 0 gives index 1.
int peer_index(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	ENetHost *host = peer->host;
	for (size_t i = 0; i < host->peerCount; i++)
	{
		if (&host->peers[i] == peer)
		{
			lua_pushinteger(L, (lua_Integer) i + 1);
			return 1;
		}
	}
	return luaL_error(L, "enet: could not find peer id!");
}

int peer_state(lua_State *L)
{
	// Indexed by the value of ENetPeerState, so the order must follow that enum: state 5 is
	// "connected".
	static const char *names[] = {
		"disconnected", "connecting", "acknowledging_connect", "connection_pending",
		"connection_succeeded", "connected", "disconnect_later", "disconnecting",
		"acknowledging_disconnect", "zombie"
	};
	ENetPeer *peer = check_peer(L, 1);
	int state = (int) peer->state;
	lua_pushstring(L, state >= 0 && state < 10 ? names[state] : "unknown");
	return 1;
}

int peer_connect_id(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	lua_pushinteger(L, (lua_Integer) peer->connectID);
	return 1;
}

// Setting it overwrites the estimate ENet times its resends by; later acknowledgements go on
// changing it.
int peer_round_trip_time(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	if (!lua_isnoneornil(L, 2))
		peer->roundTripTime = checkuint(L, 2);
	lua_pushinteger(L, peer->roundTripTime);
	return 1;
}

int peer_last_round_trip_time(lua_State *L)
{
	ENetPeer *peer = check_peer(L, 1);
	if (!lua_isnoneornil(L, 2))
		peer->lastRoundTripTime = checkuint(L, 2);
	lua_pushinteger(L, peer->lastRoundTripTime);
	return 1;
}

const luaL_Reg enet_funcs[] = {
	{"host_create", host_create},
	{"linked_version", linked_version},
	{nullptr, nullptr}
};

// get_socket_address and socket_get_address are two names for one function.
const luaL_Reg enet_host_funcs[] = {
	{"service", host_service},
	{"check_events", host_check_events},
	{"compress_with_range_coder", host_compress_with_range_coder},
	{"connect", host_connect},
	{"flush", host_flush},
	{"broadcast", host_broadcast},
	{"channel_limit", host_channel_limit},
	{"bandwidth_limit", host_bandwidth_limit},
	{"get_socket_address", host_get_socket_address},
	{"socket_get_address", host_get_socket_address},
	{"destroy", host_destroy},
	{"total_sent_data", host_total_sent_data},
	{"total_received_data", host_total_received_data},
	{"service_time", host_service_time},
	{"peer_count", host_peer_count},
	{"get_peer", host_get_peer},
	{nullptr, nullptr}
};

const luaL_Reg enet_peer_funcs[] = {
	{"disconnect", peer_disconnect},
	{"disconnect_now", peer_disconnect_now},
	{"disconnect_later", peer_disconnect_later},
	{"reset", peer_reset},
	{"ping", peer_ping},
	{"receive", peer_receive},
	{"send", peer_send},
	{"throttle_configure", peer_throttle_configure},
	{"ping_interval", peer_ping_interval},
	{"timeout", peer_timeout},
	{"index", peer_index},
	{"state", peer_state},
	{"connect_id", peer_connect_id},
	{"round_trip_time", peer_round_trip_time},
	{"last_round_trip_time", peer_last_round_trip_time},
	{nullptr, nullptr}
};

// Leaves the new table on the stack for the caller to store as __index. Keeping methods apart from
// the metatable means a script cannot reach __gc through a host object.
void new_methods_table(lua_State *L, const luaL_Reg *funcs)
{
	lua_newtable(L);
	for (const luaL_Reg *f = funcs; f->name != nullptr; f++)
	{
		lua_pushcfunction(L, f->func);
		lua_setfield(L, -2, f->name);
	}
}

// Once per process: every boot cycle and every thread state opens the module.
void initialize_once()
{
	// A second thread opening the module waits in call_once until ENet is ready, so it cannot
	// create a host too early.
	static std::once_flag once;
	std::call_once(once, []() {
		enet_initialize();
		atexit(enet_deinitialize);
	});
}

} // anonymous

// Sets up what each Lua state needs of its own: the two metatables and the peer cache. They must
// exist before a script can create a host, as host_create and push_peer look them up by name.
int luaopen_enet(lua_State *L)
{
	initialize_once();

	luaL_newmetatable(L, HOST_MT);
	new_methods_table(L, enet_host_funcs);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, host_destroy);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);

	// No __gc here: the peer's memory belongs to its host. A peer object does not keep that host
	// alive either, so a script must hold on to the host while it uses the peers.
	luaL_newmetatable(L, PEER_MT);
	new_methods_table(L, enet_peer_funcs);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, peer_tostring);
	lua_setfield(L, -2, "__tostring");
	lua_pop(L, 1);

	// The inner table makes the cache weak in its values, so the cache alone does not keep a peer
	// object from being collected.
	lua_newtable(L);
	lua_newtable(L);
	lua_pushstring(L, "v");
	lua_setfield(L, -2, "__mode");
	lua_setmetatable(L, -2);
	lua_setfield(L, LUA_REGISTRYINDEX, PEER_CACHE);

	luax_register(L, "enet", enet_funcs);
	return 1;
}
