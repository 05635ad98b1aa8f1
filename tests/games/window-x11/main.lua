-- The window as the X server sees it: its icon's pixels in order, its size
-- and place, and a desktop fullscreen.
local t = require("testing")
local window = dido.window

local function x11(cmd)
	local p = assert(io.popen(cmd .. " 2>&1"))
	local out = p:read("*a")
	p:close()
	return out
end

-- Red, green, blue, and white at half alpha, as RGBA8 bytes.
local icon = dido.image.newImageData(2, 2)
icon:setPixel(0, 0, 255, 0, 0, 255)
icon:setPixel(1, 0, 0, 255, 0, 255)
icon:setPixel(0, 1, 0, 0, 255, 255)
icon:setPixel(1, 1, 255, 255, 255, 128)
t.eq("icon set", window.setIcon(icon), true)

local title = "dido window-x11 check"
t.eq("icon in pixel order (ARGB cardinals)", x11("xprop -name '" .. title .. "' -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON"):match("=(.-)%s*$"),
	"2, 2, 4294901760, 4278255360, 4278190335, 2164260863")

-- An icon or a title larger than the server takes in one request: the X
-- server would refuse the window's property and Xlib end the game.
local big = dido.image.newImageData(2048, 2048)
t.eq("an icon too large for the server is refused", window.setIcon(big), false)
t.eq("and kept", window.getIcon() == big, true)
t.eq("the small icon again", window.setIcon(icon), true)
local long = ("\u{e9}t\u{e9} "):rep(5 * 1024 * 1024)
window.setTitle(long)
t.eq("a title of 30 MB is kept", window.getTitle() == long, true)
local shown = x11("xprop -name '" .. title .. "' WM_NAME")
t.eq("the window still answers", shown:find("not found", 1, true) == nil, true)
-- Latin-1 bytes, as a title read from an old file: shown with U+FFFD for the
-- byte that is no UTF-8 (SDL's X11 video would leak what it cannot convert).
window.setTitle("caf\233 " .. title)
t.eq("a title that is no UTF-8 is kept", window.getTitle(), "caf\233 " .. title)
t.eq("and shown with a replacement character", x11("xprop -name 'caf\u{fffd} " .. title .. "' _NET_WM_NAME"):match('= "(.-)"'),
	"caf\u{fffd} " .. title)
window.setTitle(title)
t.eq("the title again", x11("xprop -name '" .. title .. "' _NET_WM_NAME"):match('= "(.-)"'), title)
big, long = nil, nil
collectgarbage()

local info = x11("xwininfo -name '" .. title .. "'")
t.eq("size on the server", {tonumber(info:match("Width: (%d+)")), tonumber(info:match("Height: (%d+)"))}, {320, 240})
t.eq("place on the server", {tonumber(info:match("Absolute upper%-left X:%s+(%-?%d+)")),
	tonumber(info:match("Absolute upper%-left Y:%s+(%-?%d+)"))}, {40, 30})
t.eq("place read back", {window.getPosition()}, {40, 30, 1})

-- A smallest size no window can have (the X server's sizes are 16 bits, so
-- 70000 would come out as 4464; 2^32 + 100 would wrap to 100).
t.cases("minimum sizes beyond any window", {
	{flags = {minwidth = 70000}},
	{flags = {minheight = 70000}},
	{flags = {minwidth = 2 ^ 32 + 100, minheight = 2 ^ 32 + 100}},
}, function(c)
	local ok = window.setMode(320, 240, c.flags)
	local w, h = window.getMode()
	return {ok, w, h, window.isOpen()}, {false, 320, 240, true}
end)

local dw, dh = window.getDesktopDimensions()
t.eq("desktop fullscreen", {window.setFullscreen(true, "desktop"), window.getFullscreen()}, {true, true, "desktop"})
local w, h = window.getMode()
t.eq("covers the display", {w, h}, {dw, dh})
t.eq("fullscreen left", {window.setFullscreen(false), window.getFullscreen()}, {true, false, "desktop"})

-- Exclusive fullscreen takes the display mode closest to the size asked for.
t.eq("exclusive fullscreen window", window.setMode(640, 480, {fullscreen = true, fullscreentype = "exclusive"}), true)
t.eq("exclusive read back", {window.getFullscreen()}, {true, "exclusive"})
local modes = {}
for _, m in ipairs(window.getFullscreenModes()) do modes[m.width .. "x" .. m.height] = true end
w, h = window.getMode()
t.eq("a mode of the display", modes[w .. "x" .. h], true)

t.done()
