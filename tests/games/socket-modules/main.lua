-- The socket modules come from the engine, not from any Lua search path.
local t = require("testing")

package.path = ""
package.cpath = ""

local socket = require("socket")
t.eq("socket is a table", type(socket), "table")
t.eq("the same table again", require("socket"), socket)
t.eq("socket.core is the native module under it", require("socket.core"), socket)
t.truthy("a version", type(socket._VERSION) == "string" and socket._VERSION:find("^LuaSocket"))
t.eq("socket.lua's own functions are there", type(socket.bind), "function")

local modules = {
	{"socket.http", "request"}, {"socket.url", "parse"}, {"socket.ftp", "get"},
	{"socket.smtp", "send"}, {"socket.tp", "connect"},
	{"ltn12", "filter"}, {"mime", "b64"}, {"mime.core", "b64"},
}
t.cases("modules load", modules, function(c)
	local m = require(c[1])
	return type(m) == "table" and type(m[c[2]]), c[2] == "filter" and "table" or "function"
end)
t.eq("socket.headers, which socket.http needs", type(require("socket.headers").canonic), "table")
t.eq("mime.core is the native module under mime", require("mime.core"), require("mime"))
t.eq("mime.b64", (require("mime").b64("abc")), "YWJj")
local url = require("socket.url").parse("http://example.invalid:8080/path?q=1")
t.eq("socket.url.parse", {url.host, url.port, url.path, url.query}, {"example.invalid", "8080", "/path", "q=1"})
local sunk = {}
local ltn12 = require("ltn12")
ltn12.pump.all(ltn12.source.string("pumped"), (ltn12.sink.table(sunk)))
t.eq("ltn12 pumps", table.concat(sunk), "pumped")

-- A TCP echo over loopback: the server runs in a thread, with its own state.
local ports = dido.thread.newChannel()
local server = dido.thread.newThread([[
	local ports = ...
	local socket = require("socket")
	local server = assert(socket.bind("127.0.0.1", 0))
	server:settimeout(5)
	local _, port = server:getsockname()
	ports:push(tonumber(port))
	local client = assert(server:accept())
	client:settimeout(5)
	for _ = 1, 2 do
		local line = assert(client:receive("*l"))
		assert(client:send("echo:" .. line .. "\n"))
	end
	client:close()
	server:close()
]])
server:start(ports)

local port
local deadline = dido.timer.getTime() + 5
repeat
	port = ports:pop()
	if not port then dido.timer.sleep(0.001) end
until port or dido.timer.getTime() > deadline or not server:isRunning()
t.truthy("the server reported its port", port)

if port then
	local client = assert(socket.tcp())
	client:settimeout(5)
	t.eq("connect", client:connect("127.0.0.1", port), 1)
	client:send("hello\n")
	t.eq("first echo", client:receive("*l"), "echo:hello")
	client:send("second line\n")
	t.eq("second echo", client:receive("*l"), "echo:second line")
	local data, err = client:receive("*l")
	t.eq("then the server closes", {data, err}, {nil, "closed"})
	client:close()
end
server:wait()
t.eq("the server thread had no error", server:getError(), nil)

t.done()
