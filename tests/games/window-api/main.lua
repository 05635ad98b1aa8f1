-- dido.window before any window exists, its argument errors, and message boxes.
local t = require("testing")
local window = dido.window

local w, h, s = window.getMode()
t.eq("getMode before any window", {w, h, s}, {800, 600, {
	fullscreen = false, fullscreentype = "desktop", vsync = true, msaa = 0, resizable = false,
	minwidth = 1, minheight = 1, borderless = false, centered = true, display = 1,
	highdpi = false, refreshrate = 0, x = 0, y = 0,
}})
t.eq("getPosition before any window", {window.getPosition()}, {0, 0, 1})
t.eq("getFullscreen before any window", {window.getFullscreen()}, {false, "desktop"})
t.eq("closed before any window", {window.isOpen(), window.isCreated(), window.isMaximized(), window.isVisible()},
	{false, false, false, false})
t.eq("setFullscreen without a window", window.setFullscreen(true), false)
t.eq("setIcon without a window", window.setIcon(dido.image.newImageData(1, 1)), false)
t.eq("the icon is kept for later", window.getIcon() ~= nil, true)
t.eq("desktop of a missing display", {window.getDesktopDimensions(9)}, {0, 0})
t.eq("toPixels forms", {select("#", window.toPixels(1)), select("#", window.toPixels(1, 2))}, {1, 2})
window.setTitle("Kept")
t.eq("title kept without a window", window.getTitle(), "Kept")

t.cases("argument errors", {
	{name = "misspelt setting", f = function() window.setMode(100, 100, {fulscreen = true}) end,
		err = "Invalid window setting: fulscreen"},
	{name = "numeric key", f = function() window.setMode(100, 100, {true}) end, err = "string expected, got number"},
	{name = "fullscreen type", f = function() window.setMode(100, 100, {fullscreentype = "big"}) end,
		err = "Invalid fullscreen type: big"},
	{name = "settings not a table", f = function() window.setMode(100, 100, "fullscreen") end,
		err = "table expected, got string"},
	{name = "width not a number", f = function() window.setMode("wide", 100) end, err = "number expected, got string"},
	{name = "setFullscreen type", f = function() window.setFullscreen(true, "windowed") end,
		err = "Invalid fullscreen type: windowed"},
	{name = "display name", f = function() window.getDisplayName(0) end, err = "Invalid display index: 0"},
	{name = "display name past the end", f = function() window.getDisplayName(99) end, err = "Invalid display index: 99"},
	{name = "setTitle", f = function() window.setTitle({}) end, err = "string expected, got table"},
	{name = "setIcon", f = function() window.setIcon("icon.png") end, err = "ImageData expected, got string"},
	{name = "box type", f = function() window.showMessageBox("t", "m", "loud") end, err = "Invalid messagebox type: loud"},
	{name = "buttons box type", f = function() window.showMessageBox("t", "m", {"OK"}, "loud") end,
		err = "Invalid messagebox type: loud"},
	{name = "no buttons", f = function() window.showMessageBox("t", "m", {}) end,
		err = "Must have at least one messagebox button."},
	{name = "button label", f = function() window.showMessageBox("t", "m", {"OK", {}}) end,
		err = "string expected, got table"},
}, function(c)
	local ok, err = pcall(c.f)
	return not ok and tostring(err):find(c.err, 1, true) ~= nil, true
end)

t.eq("display count", window.getDisplayCount() >= 1, true)
t.eq("display name", type(window.getDisplayName(1)), "string")
t.eq("fullscreen modes", type(window.getFullscreenModes()[1].width), "number")

-- Boxes are logged and answered by the test rig (DIDO_MESSAGEBOX_REPLY).
t.eq("simple box", window.showMessageBox("Hello", "Line one\nline two", "warning"), true)
t.eq("three buttons, the second pressed", window.showMessageBox("Pick", "", {"a", "b", "c"}), 2)
t.eq("enter answers the enterbutton", window.showMessageBox("Pick", "", {"a", "b", "c", enterbutton = 3}), 3)
t.eq("escape answers the last by default", window.showMessageBox("Pick", "", {"a", "b", "c"}), 3)
t.eq("no button pressed", window.showMessageBox("Pick", "", {"a"}), -1)

local log = {}
for line in io.lines(os.getenv("DIDO_MESSAGEBOX_LOG")) do log[#log + 1] = line end
t.eq("what the boxes showed", log, {
	'messagebox warning detached title="Hello" message="Line one\\nline two"',
	'messagebox info detached title="Pick" message="" buttons="a"+enter,"b","c"+escape',
	'messagebox info detached title="Pick" message="" buttons="a","b","c"+enter+escape',
	'messagebox info detached title="Pick" message="" buttons="a"+enter,"b","c"+escape',
	'messagebox info detached title="Pick" message="" buttons="a"+enter+escape',
})

t.done()
