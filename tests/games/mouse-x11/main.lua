-- dido.mouse on an X server: cursors, warping, and real button presses from xdotool.
local t = require("testing")
local mouse = dido.mouse

local function xdo(args)
	assert(os.execute("xdotool " .. args) == 0, "xdotool " .. args)
end

-- The window takes the keyboard (there is no window manager to give it); a grab needs it.
xdo("search --sync --name 'dido mouse-x11' windowfocus --sync")
dido.event.pump()

-- System cursors: made once, cached, and named by their kind.
local names = {"arrow", "ibeam", "wait", "crosshair", "waitarrow", "sizenwse",
	"sizenesw", "sizewe", "sizens", "sizeall", "no", "hand"}
for _, name in ipairs(names) do
	local c = mouse.getSystemCursor(name)
	t.eq("system cursor " .. name, {c:typeOf("Cursor"), c:getType()}, {true, name})
	t.eq("cached: " .. name, mouse.getSystemCursor(name), c)
end
t.errors("no such system cursor", function() mouse.getSystemCursor("system") end,
	"Invalid system cursor type: system", true)
t.eq("the platform has a cursor", mouse.hasCursor(), true)

-- Image cursors: the hot spot must lie inside the image.
local pixels = dido.image.newImageData(8, 8)
pixels:mapPixel(function() return 1, 0, 0, 1 end)
local image = mouse.newCursor(pixels, 3.7, 2.2)
t.eq("an image cursor", image:getType(), "image")
t.eq("hot spot at the far corner", mouse.newCursor(pixels, 7, 7):getType(), "image")
t.eq("the default hot spot", mouse.newCursor(pixels):getType(), "image")
local hotspots = {{8, 0}, {0, 8}, {-1, 0}, {0, -0.5 - 1}}
for _, h in ipairs(hotspots) do
	t.errors("hot spot " .. h[1] .. ", " .. h[2] .. " refused", function() mouse.newCursor(pixels, h[1], h[2]) end,
		"Cannot create cursor: ", true)
end
t.errors("not image data", function() mouse.newCursor({}) end, "ImageData expected", true)
t.errors("a file that is no image", function() mouse.newCursor("conf.lua") end, nil)
t.eq("pixels from a file name go through newImageData", pcall(function()
	dido.filesystem.write("cursor.png", pixels:encode("png"))
	return mouse.newCursor("cursor.png", 1, 1):getType()
end), true)

t.eq("no cursor chosen yet", mouse.getCursor(), nil)
mouse.setCursor(image)
t.eq("the image cursor is current", mouse.getCursor(), image)
mouse.setCursor(mouse.getSystemCursor("hand"))
t.eq("then the hand", mouse.getCursor():getType(), "hand")
mouse.setCursor(nil)
t.eq("nil restores the default", mouse.getCursor(), nil)
mouse.setCursor(image)
mouse.setCursor()
t.eq("so does no argument", mouse.getCursor(), nil)
t.errors("not a cursor", function() mouse.setCursor("hand") end, "Cursor expected", true)

mouse.setVisible(false)
t.eq("hidden", mouse.isVisible(), false)
mouse.setVisible(true)
t.eq("shown", mouse.isVisible(), true)

mouse.setGrabbed(true)
t.eq("grabbed with the window", mouse.isGrabbed(), true)
mouse.setGrabbed(false)
t.eq("released", mouse.isGrabbed(), false)
t.eq("relative mode answers", type(mouse.setRelativeMode(false)), "boolean")
t.eq("relative mode off", mouse.getRelativeMode(), false)

-- Warps read back at once, in pixels.
mouse.setPosition(100, 50)
t.eq("warped", {mouse.getPosition()}, {100, 50})
mouse.setX(30.9)
t.eq("x truncated, y kept", {mouse.getX(), mouse.getY()}, {30, 50})
mouse.setY(70)
t.eq("y moved", {mouse.getPosition()}, {30, 70})
t.errors("a position must be a number", function() mouse.setPosition("left", 1) end, "number expected, got string", true)

local seen = {}
function dido.mousepressed(x, y, b, touch) seen[#seen + 1] = {"mousepressed", x, y, b, touch} end
function dido.mousereleased(x, y, b, touch) seen[#seen + 1] = {"mousereleased", x, y, b, touch} end

local nothing = {{}, {{}}, {0}, {-1}, {1}, {1.9}, {33}, {2 ^ 40}}
local steps = {
	{"a right press",
		function() xdo("mousemove --sync 30 70 mousedown 3") end,
		function() return #seen >= 1 end,
		function()
			t.eq("the right button is 2", seen, {{"mousepressed", 30, 70, 2, false}})
			t.eq("2 is down", mouse.isDown(2), true)
			t.eq("2.9 tests 2", mouse.isDown(2.9), true)
			t.eq("in a table", mouse.isDown({3, 2}), true)
			t.eq("after others", mouse.isDown(1, 3, 2), true)
			for _, args in ipairs(nothing) do
				t.eq("not down: " .. #args .. " " .. tostring(args[1]), mouse.isDown(unpack(args)), false)
			end
			t.eq("3 is the middle", mouse.isDown(3), false)
			t.errors("a button must be a number", function() mouse.isDown(1, "right") end,
				"bad argument #2 to 'isDown' (number expected, got string)", true)
		end},
	{"released",
		function() xdo("mouseup 3") end,
		function() return #seen >= 1 end,
		function()
			t.eq("released as 2", seen, {{"mousereleased", 30, 70, 2, false}})
			t.eq("2 is up", mouse.isDown(2), false)
		end},
	{"a middle press",
		function() xdo("click 2") end,
		function() return #seen >= 2 end,
		function() t.eq("the middle button is 3", {seen[1][4], seen[2][4]}, {3, 3}) end},
}

t.steps(steps, function() seen = {} end)
