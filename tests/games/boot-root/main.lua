-- The root module, the boot script's globals and the handler table, as a game sees them.
local t = require("testing")

t.eq("version", dido._version, "0.10.2")
t.eq("version numbers", {dido._version_major, dido._version_minor, dido._version_revision}, {0, 10, 2})
t.eq("codename", dido._version_codename, "Ruvor Avode")
t.eq("getVersion", {dido.getVersion()}, {0, 10, 2, "Ruvor Avode"})
t.eq("compat list", dido._version_compat, {"0.10.2", "0.10.1", "0.10.0"})
t.eq("os", dido._os, "iOS")
t.eq("started by the executable", dido._exe, true)
t.eq("jit off", jit.status(), false)

t.cases("isVersionCompatible", {
	{args = {0, 10, 1}, expected = true},
	{args = {"0.10.0"}, expected = true},
	{args = {"0.10.2"}, expected = true},
	{args = {0, 9, 2}, expected = false},
	{args = {0.5, 10.9, 2}, expected = true},
	{args = {"0.10"}, expected = false},
	{args = {"11.0"}, expected = false},
	{args = {"0.10.2\0junk"}, expected = false},
	{args = {math.huge, 10, 2}, expected = false},
	{args = {0, -math.huge, 2}, expected = false},
	{args = {0, 10, 0 / 0}, expected = false},
	{args = {2 ^ 40, 10, 2}, expected = false},
}, function(c) return dido.isVersionCompatible(unpack(c.args)), c.expected end)
t.errors("isVersionCompatible needs numbers", function() dido.isVersionCompatible({}) end, "number expected")

t.eq("arg -1", arg[-1], "embedded boot.lua")
t.truthy("arg -2 is the executable", type(arg[-2]) == "string" and arg[-2]:find("dido") ~= nil)
t.truthy("arg 1 is the game", type(arg[1]) == "string" and arg[1]:find("game") ~= nil)

t.cases("path", {
	{f = "normalslashes", p = "a\\b\\c", expected = "a/b/c"},
	{f = "endslash", p = "/a/b", expected = "/a/b/"},
	{f = "endslash", p = "/a/b/", expected = "/a/b/"},
	{f = "abs", p = "/x", expected = true},
	{f = "abs", p = "C:\\x", expected = true},
	{f = "abs", p = "x/y", expected = false},
	{f = "leaf", p = "/a/b/my.game.dido", expected = "my.game.dido"},
	{f = "leaf", p = "plain", expected = "plain"},
	{f = "getfull", p = "/abs/path", expected = "/abs/path"},
}, function(c) return dido.path[c.f](c.p), c.expected end)
local cwd = dido.filesystem.getWorkingDirectory()
t.eq("getfull relative", dido.path.getfull("sub/."), cwd .. "/sub")

t.eq("arg.getLow", dido.arg.getLow({[3] = "c", [-5] = "low", [0] = "z"}), "low")

-- Only the engine's own globals beyond the standard library.
local standard = {}
for name in ("_G _VERSION arg assert bit collectgarbage coroutine debug dofile error gcinfo getfenv getmetatable io ipairs jit load loadfile loadstring math module newproxy next os package pairs pcall print rawequal rawget rawlen rawset require select setfenv setmetatable string table tonumber tostring type unpack xpcall"):gmatch("%S+") do
	standard[name] = true
end
local extra = {}
for name in pairs(_G) do
	if not standard[name] then extra[#extra + 1] = name end
end
table.sort(extra)
t.eq("globals", extra, {"dido"})

t.truthy("boot functions", type(dido.boot) == "function" and type(dido.init) == "function"
	and type(dido.run) == "function" and type(dido.errhand) == "function")

if dido.event then
	t.errors("unknown event", function() dido.handlers.nosuchevent() end, "Unknown event: nosuchevent", true)
	local got
	function dido.threaderror(thread, message) got = {thread, message} end
	dido.handlers.threaderror(1, "x")
	t.eq("handler forwards", got, {1, "x"})
	t.eq("quit handler does nothing", dido.handlers.quit(), nil)
	local low = 0
	function dido.lowmemory() low = low + 1 return "ignored" end
	t.eq("lowmemory result not returned", dido.handlers.lowmemory(), nil)
	t.eq("lowmemory called", low, 1)
end

t.done()
