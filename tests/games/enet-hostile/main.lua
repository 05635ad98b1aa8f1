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

peer:disconnect_now()
client:destroy()
server:destroy()
t.done()
