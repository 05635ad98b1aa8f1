-- Hostile and odd use of the ENet binding over loopback: nothing may crash,
-- and what is sent arrives as sent.
local t = require("testing")
local enet = require("enet")

local server = assert(enet.host_create("127.0.0.1:0", 4, 2))
local port = tonumber(server:get_socket_address():match(":(%d+)$"))
local client = assert(enet.host_create())
t.eq("range coder on the server", server:compress_with_range_coder(), true)
t.eq("range coder on the client", client:compress_with_range_coder(), true)
local peer = client:connect("127.0.0.1:" .. port, 2)

local got = {server = {}, client = {}}
local remote
local function pump(done)
	local deadline = dido.timer.getTime() + 5
	while not done() and dido.timer.getTime() < deadline do
		for name, host in pairs({client = client, server = server}) do
			local e = host:service(2)
			while e do
				if e.type == "connect" and name == "server" then remote = e.peer end
				if e.type == "receive" then table.insert(got[name], e.data) end
				e = host:check_events()
			end
		end
	end
	return done()
end
t.truthy("connected", pump(function() return remote ~= nil and peer:state() == "connected" end))

-- Empty packets, alone and between others, compressed on the way.
peer:send("")
peer:send("")
peer:send("after two empty ones")
remote:send("")
server:broadcast("")
remote:send(("z"):rep(3000))
t.truthy("every packet arrives", pump(function() return #got.server == 3 and #got.client == 3 end))
t.eq("the server got them whole", got.server, {"", "", "after two empty ones"})
t.eq("the client got them whole", {got.client[1], got.client[2], #(got.client[3] or "")}, {"", "", 3000})

-- A channel ENet has no number for is refused, never wrapped onto channel 0 or 1.
got.server = {}
for _, channel in ipairs({256, 257, -255, -256, 0 / 0, 2 ^ 32, 2 ^ 40 + 1}) do
	peer:send("on " .. tostring(channel), channel)
	client:broadcast("all on " .. tostring(channel), channel)
end
peer:send("on 1", 1)
t.truthy("the good one arrives", pump(function() return got.server[#got.server] == "on 1" end))
t.eq("only the good one", got.server, {"on 1"})

-- A port is a whole decimal number up to 65535.
local function err(fn)
	local ok, e = pcall(fn)
	return not ok and tostring(e):gsub("^[^:]+:%d+: ", "") or "no error"
end
local bad = "Invalid port in address"
t.cases("ports", {
	{address = "127.0.0.1:99999", want = bad},
	{address = "127.0.0.1:65536", want = bad},
	{address = "*:-1", want = bad},
	{address = "127.0.0.1:abc", want = bad},
	{address = "127.0.0.1:12abc", want = bad},
	{address = "127.0.0.1:1:2", want = bad},
	{address = "127.0.0.1: 5", want = bad},
	{address = "127.0.0.1:+5", want = bad},
	{address = ":", want = "Failed to parse address"},
	{address = "127.0.0.1:", want = "Missing port in address"},
}, function(c) return err(function() return enet.host_create(c.address) end), c.want end)
t.eq("and connect checks the same", err(function() client:connect("127.0.0.1:70000") end), bad)
local high = enet.host_create("127.0.0.1:65535")
t.truthy("the highest port binds as asked", high == nil or high:get_socket_address() == "127.0.0.1:65535")
if high then high:destroy() end
local padded = assert(enet.host_create("127.0.0.1:000"))
t.truthy("leading zeros are still a number", padded:get_socket_address():find("^127%.0%.0%.1:%d+$"))
padded:destroy()

-- A timeout ENet would take as some 49 days (or wrap) is refused, not waited on.
t.cases("service timeouts", {
	{timeout = -1}, {timeout = -2 ^ 31}, {timeout = 2 ^ 32}, {timeout = 1e300}, {timeout = 0 / 0},
}, function(c) return err(function() server:service(c.timeout) end), "bad argument #1 to 'service' (Invalid timeout)" end)
t.eq("a fraction of a millisecond is no wait", err(function() server:service(0.5) end), "no error")

peer:disconnect_now()
client:destroy()
server:destroy()
t.done()
