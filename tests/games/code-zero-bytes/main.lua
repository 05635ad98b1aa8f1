-- Arguments that are either a file name or the content itself (thread code,
-- shader code, gamepad mappings): text holding a zero byte can name no file,
-- so it is content, and each kind of content takes or refuses it in its own
-- terms. Names keep being refused where only a name can go.
local t = require("testing")

local FILE_NAME_ERROR = "a file name cannot hold a zero byte"

local function message(fn, ...)
	local ok, err = pcall(fn, ...)
	return not ok and tostring(err) or nil
end

-- Thread code: a compiled chunk is full of zero bytes and runs; source text
-- with one fails to compile, as the thread's own error.
t.ok("thread code", function()
	local out = dido.thread.newChannel()
	local chunk = string.dump(function(a, b, channel) channel:push(a * b) end)
	t.eq("a short compiled chunk holds a zero byte and no newline",
		{#chunk < 1024, chunk:find("\0", 1, true) ~= nil, chunk:find("\n", 1, true)}, {true, true, nil})
	local compiled = dido.thread.newThread(chunk)
	compiled:start(6, 7, out)
	compiled:wait()
	t.eq("the compiled chunk ran", {compiled:getError(), out:pop()}, {nil, 42})

	local text = dido.thread.newThread("return 1\0 and more")
	text:start()
	text:wait()
	local err = text:getError() or ""
	t.truthy("source text with a zero byte is code the loader refuses: " .. err,
		err ~= "" and not err:find(FILE_NAME_ERROR, 1, true))
end)

-- Shader code: GLSL has no zero byte, whether given as text or read from a
-- file by its name.
t.ok("shader code", function()
	local g = dido.graphics
	local effect = "vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return c; }"
	dido.filesystem.write("zero.glsl", effect .. "\0")
	t.cases("shader code with a zero byte", {
		{name = "as text", args = {effect .. "\0"}, arg = "1"},
		{name = "as the second stage", args = {effect, "\0" .. effect}, arg = "2"},
		{name = "read from a file", args = {"zero.glsl"}, arg = "1"},
	}, function(c)
		local err = message(g.newShader, unpack(c.args)) or ""
		return {err:match("^bad argument #(%d)"), err:find("(shader code cannot hold a zero byte)", 1, true) ~= nil},
			{c.arg, true}
	end)
	t.eq("the same code without it compiles", g.newShader(effect):type(), "Shader")
end)

-- Gamepad mappings: a line holding a zero byte is no mapping SDL could read
-- whole; the other lines still load.
t.ok("gamepad mappings", function()
	local js = dido.joystick
	local guid = "03000000341200005555000000000000"
	local line = guid .. ",Zero Pad,a:b2,"
	t.eq("mappings whose only line holds a zero byte",
		message(js.loadGamepadMappings, line .. "\0b:b3,"), "Invalid gamepad mappings.")
	t.eq("nothing of it was added", {js.getGamepadMapping(guid, "a")}, {})
	t.eq("a good line beside one with a zero byte loads",
		message(js.loadGamepadMappings, "0300000034120000aaaa000000000000,Cut,\0a:b1,\n" .. line), nil)
	t.eq("the good line's binding", {js.getGamepadMapping(guid, "a")}, {"button", 3})
	t.eq("the cut line's did not", {js.getGamepadMapping("0300000034120000aaaa000000000000", "a")}, {})
end)

-- Where only a name can go, a zero byte is still refused as a name.
t.cases("names stay names", {
	{name = "thread file", fn = function() return dido.thread.newThread(dido.filesystem.newFile("x\0.lua")) end},
	{name = "font file", fn = function() return dido.font.newRasterizer("x\0.ttf") end},
	{name = "image file", fn = function() return dido.graphics.newImage("x\0.png") end},
}, function(c)
	local err = message(c.fn)
	return err ~= nil and err:find(FILE_NAME_ERROR, 1, true) ~= nil, true
end)

t.done()
