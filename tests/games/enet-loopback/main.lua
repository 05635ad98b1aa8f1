-- An ENet server and client in one state, over loopback only.
local t = require("testing")
local enet = require("enet")

t.eq("the module is also the global enet", enet, rawget(_G, "enet"))
t.truthy("linked_version", enet.linked_version():find("^%d+%.%d+%.%d+$"))

local server = assert(enet.host_create("127.0.0.1:0", 8, 2))
local address = server:get_socket_address()
t.truthy("bound on loopback", address:find("^127%.0%.0%.1:%d+$"))
t.eq("socket_get_address is the same", server:socket_get_address(), address)
local port = tonumber(address:match(":(%d+)$"))
t.eq("peer slots as asked", server:peer_count(), 8)

local again, message = enet.host_create(address)
t.eq("a taken address", {again, message}, {nil, "enet: failed to create host (already listening?)"})

local client = assert(enet.host_create())
t.eq("a client has 64 peer slots", client:peer_count(), 64)
t.eq("service without a timeout and nothing pending", select("#", client:service()), 0)
t.eq("check_events with nothing pending", select("#", client:check_events()), 0)
t.eq("range coder on the server", server:compress_with_range_coder(), true)
t.eq("range coder on the client", client:compress_with_range_coder(), true)
client:bandwidth_limit(100000, 200000)
client:channel_limit(2)

local peer = client:connect("127.0.0.1:" .. port, 2, 7)
t.eq("connecting", peer:state(), "connecting")
t.eq("get_peer gives the same object", client:get_peer(peer:index()), peer)

-- Services both hosts until done() says so, for at most a few seconds.
local events = {client = {}, server = {}}
local function pump(done)
	local deadline = dido.timer.getTime() + 5
	while not done() and dido.timer.getTime() < deadline do
		for name, host in pairs({client = client, server = server}) do
			local e = host:service(5)
			while e do
				table.insert(events[name], e)
				e = host:check_events()
			end
		end
	end
	return done()
end
local function find(side, kind)
	for _, e in ipairs(events[side]) do
		if e.type == kind then return e end
	end
end

t.truthy("both sides connect", pump(function() return find("client", "connect") and find("server", "connect") end))
local clientConnect = find("client", "connect") or {}
local serverConnect = find("server", "connect") or {}
local remote = serverConnect.peer
t.truthy("the event's peer is the object connect returned", clientConnect.peer == peer)
t.eq("the server sees the connect data", serverConnect.data, 7)
t.eq("client side state", peer:state(), "connected")
t.eq("server side state", remote and remote:state(), "connected")
t.eq("both sides share the connect id", remote and remote:connect_id(), peer:connect_id())
t.eq("tostring of the client's peer", tostring(peer), "127.0.0.1:" .. port)
t.truthy("tostring of the server's peer", remote and tostring(remote):find("^127%.0%.0%.1:%d+$"))

peer:send("hello")
remote:send("world", 1, "reliable")
server:broadcast("to everyone", 0)
t.truthy("packets arrive both ways", pump(function()
	local got = {}
	for _, side in ipairs({"client", "server"}) do
		for _, e in ipairs(events[side]) do
			if e.type == "receive" then got[#got + 1] = side .. ":" .. e.data .. ":" .. e.channel end
		end
	end
	table.sort(got)
	return #got == 3 and table.concat(got, ",") == "client:to everyone:0,client:world:1,server:hello:0"
end))
t.truthy("received packets carry their peer", find("server", "receive") and find("server", "receive").peer == remote)
t.eq("peer:receive has nothing: packets come as events", select("#", peer:receive(0)), 0)
t.truthy("bytes were counted", client:total_sent_data() > 0 and server:total_received_data() > 0)
t.eq("service time is a number", type(client:service_time()), "number")

t.eq("ping_interval sets and returns", peer:ping_interval(750), 750)
t.eq("ping_interval reads", peer:ping_interval(), 750)
t.eq("round_trip_time sets", peer:round_trip_time(123), 123)
t.eq("last_round_trip_time sets", peer:last_round_trip_time(45), 45)
t.eq("timeout without arguments gives the defaults", {peer:timeout()}, {32, 5000, 30000})
t.eq("timeout with values", {peer:timeout(10, 1000, 9000)}, {10, 1000, 9000})
peer:ping()
peer:throttle_configure(5000, 2, 2)

-- Bad input is an error with its message, never a crash.
local function err(fn)
	local ok, e = pcall(fn)
	return not ok and tostring(e):gsub("^[^:]+:%d+: ", "") or "no error"
end
t.cases("errors", {
	{name = "no port", fn = function() client:connect("127.0.0.1") end, want = "Missing port in address"},
	{name = "no host", fn = function() client:connect(":1234") end, want = "Failed to parse address"},
	{name = "long host", fn = function() client:connect(("a"):rep(128) .. ":1") end, want = "Hostname too long"},
	{name = "long port", fn = function() client:connect("127.0.0.1:" .. ("1"):rep(32)) end, want = "Hostname too long"},
	{name = "unknown flag", fn = function() peer:send("x", 0, "sometimes") end, want = "Unknown packet flag: sometimes"},
	{name = "broadcast flag", fn = function() server:broadcast("x", 0, "loud") end, want = "Unknown packet flag: loud"},
	{name = "send needs a string", fn = function() peer:send({}) end,
		want = "bad argument #1 to 'send' (string expected, got table)"},
	{name = "peer index 0", fn = function() client:get_peer(0) end,
		want = "bad argument #1 to 'get_peer' (Invalid peer index)"},
	{name = "peer index too high", fn = function() client:get_peer(65) end,
		want = "bad argument #1 to 'get_peer' (Invalid peer index)"},
}, function(c) return err(c.fn), c.want end)
t.eq("a refused packet is dropped quietly", err(function() peer:send("x", 9) end), "no error")

peer:disconnect(3)
t.truthy("both sides see the disconnect", pump(function()
	return find("client", "disconnect") and find("server", "disconnect")
end))
t.eq("the server gets the disconnect data", (find("server", "disconnect") or {}).data, 3)
t.eq("disconnected", peer:state(), "disconnected")

-- A destroyed host, and a peer whose host is gone.
server:destroy()
t.eq("a destroyed host", err(function() server:service() end), "Tried to index a nil host!")
t.eq("every method checks", err(function() server:peer_count() end), "Tried to index a nil host!")
t.eq("a second destroy does nothing", err(function() server:destroy() end), "no error")
t.eq("a peer of a destroyed host", err(function() return remote:state() end),
	"Tried to use a peer of a destroyed host!")
t.eq("even for tostring", err(function() return tostring(remote) end), "Tried to use a peer of a destroyed host!")
t.eq("or send", err(function() remote:send("late") end), "Tried to use a peer of a destroyed host!")

-- A peer object dropped by its collected host, then the collector runs.
local lost = assert(enet.host_create())
local lostPeer = lost:connect("127.0.0.1:" .. port)
lost = nil
collectgarbage()
collectgarbage()
t.eq("a peer outliving its collected host", err(function() return lostPeer:index() end),
	"Tried to use a peer of a destroyed host!")

-- A new host may reuse the same memory: its peers are new objects.
local fresh = assert(enet.host_create())
local freshPeer = fresh:get_peer(1)
t.eq("a fresh host's peer works", freshPeer:state(), "disconnected")
fresh:destroy()
client:destroy()

t.done()
