-- Tables a game hands the engine (flags, settings, button lists, shader code)
-- are read as they stand, not through their metatables: an __index that calls
-- the same function with the table again must not recurse through the C stack.
local t = require("testing")
local g, window = dido.graphics, dido.window

local data = dido.image.newImageData(2, 2)
local level = dido.image.newImageData(1, 1)

-- What a missing key of the table would do: call the function again with it.
local cases = {
	{name = "image flags", call = function(tbl) return g.newImage(data, tbl):getFlags() end,
		result = {mipmaps = false, linear = false}},
	{name = "window settings", call = function(tbl) return window.setMode(32, 32, tbl) end, result = true},
	{name = "message box buttons", contents = {"a", "b"},
		call = function(tbl) return window.showMessageBox("t", "m", tbl) end, result = -1},
	{name = "shader code", call = function(tbl) return g._setDefaultShaderCode(tbl, tbl) end,
		error = "table expected, got nil"},
	-- Lists were read as they stand already; they stay so.
	{name = "colour list", contents = {255, 255}, call = function(tbl) return g.setColor(tbl) end,
		error = "number expected, got nil"},
	{name = "channel value", contents = {1, 2}, call = function(tbl)
		local channel = dido.thread.newChannel()
		channel:push(tbl)
		return channel:pop()
	end, result = {1, 2}},
}

-- test.sh runs each case alone too, so that a crash names its case.
local only = os.getenv("DIDO_TABLE_CASE")
local selected = {}
for _, case in ipairs(cases) do
	if not only or case.name == only then selected[#selected + 1] = case end
end
t.truthy("the case asked for is known", #selected > 0)

t.cases("a table whose __index calls back", selected, function(case)
	local calls = 0
	local tbl = setmetatable(case.contents or {}, {__index = function(self)
		calls = calls + 1
		case.call(self)
	end})
	local ok, result = pcall(case.call, tbl)
	if case.error then
		return {ok, calls, ok or result:find(case.error, 1, true) ~= nil}, {false, 0, true}
	end
	return {ok, calls, result}, {true, 0, case.result}
end)

-- The same keys in plain tables are read as before.
t.eq("image flags", g.newImage(data, {mipmaps = true, linear = true}):getFlags(), {mipmaps = true, linear = true})
t.eq("image levels", g.newImage(data, {mipmaps = {level}}):getFlags(), {mipmaps = true, linear = false})
t.eq("window settings", window.setMode(40, 30, {resizable = true, minwidth = 10, minheight = 8, vsync = false}), true)
local width, height, settings = window.getMode()
t.eq("the settings read back", {width, height, settings.resizable, settings.minwidth, settings.minheight, settings.vsync},
	{40, 30, true, 10, 8, false})
window.showMessageBox("Pick", "", {"a", "b", "c", enterbutton = 2, escapebutton = 1})
local log = {}
for line in io.lines(os.getenv("DIDO_MESSAGEBOX_LOG")) do log[#log + 1] = line end
t.eq("message box defaults", log[#log], 'messagebox info attached title="Pick" message="" buttons="a"+escape,"b"+enter,"c"')

t.done()
