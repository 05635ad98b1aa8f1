-- The window the boot opened from conf.lua, as the game sees it.
local t = require("testing")
local window = dido.window

local w, h, s = window.getMode()
t.eq("size from conf", {w, h}, {640, 480})
-- This Mesa offers 0 or 4 samples: asking for 16 falls back to none.
t.eq("msaa read back", s.msaa, 0)
t.eq("resizable read back", s.resizable, true)
t.eq("x given, y missing", {s.x, s.y}, {100, 0})
t.eq("display is 1-based", s.display, 1)
t.eq("defaults", {s.fullscreen, s.fullscreentype, s.borderless, s.highdpi, s.minwidth, s.minheight},
	{false, "desktop", false, false, 1, 1})
t.eq("refresh rate is a number", type(s.refreshrate), "number")
t.eq("open", {window.isOpen(), window.isCreated()}, {true, true})
t.eq("title from conf", window.getTitle(), "Window from conf")
t.eq("position", {window.getPosition()}, {100, 0, 1})
t.eq("one pixel per unit here", {window.getPixelScale(), window.toPixels(10), window.fromPixels(10)}, {1, 10, 10})
t.eq("toPixels pair", {window.toPixels(3, 4)}, {3, 4})
t.eq("fullscreen state", {window.getFullscreen()}, {false, "desktop"})

-- A new mode replaces the window; a display past the last one is the last one.
t.eq("setMode again", window.setMode(320, 240, {display = 3, refreshrate = 75}), true)
w, h, s = window.getMode()
t.eq("new size", {w, h, s.display, s.resizable}, {320, 240, 1, false})
t.eq("refreshrate is read back, not taken", s.refreshrate ~= 75, true)
t.eq("title kept across windows", window.getTitle(), "Window from conf")

t.eq("setPosition", (function()
	window.setPosition(30, 40)
	return {window.getPosition()}
end)(), {30, 40, 1})

t.errors("bad fullscreen type", function() window.setFullscreen(true, "windowed") end,
	"Invalid fullscreen type: windowed", true)

local icon = dido.image.newImageData(2, 2)
t.eq("icon on an open window", window.setIcon(icon), true)
t.eq("icon kept", window.getIcon(), icon)

window.close()
t.eq("closed", {window.isOpen(), window.isCreated(), window.hasFocus(), window.isMaximized()}, {false, false, false, false})

t.done()
