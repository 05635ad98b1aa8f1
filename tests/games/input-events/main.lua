-- Touches, the mouse, drops and window events as the platform sends them
-- (pushed into SDL's queue by the test executable), seen through the callbacks.
local t = require("testing")
local ffi = require("ffi")
local cdef = assert(io.open(assert(os.getenv("DIDO_SERVICES_CDEF"))))
ffi.cdef(cdef:read("*a"))
cdef:close()
local C = ffi.C

local DOWN, UP, MOTION = 0, 1, 2
local SHOWN = 1

local seen = {}
local function record(name)
	return function(...) seen[#seen + 1] = {name, ...} end
end

function dido.touchpressed(id, x, y, dx, dy, pressure)
	seen[#seen + 1] = {"touchpressed", x, y, dx, dy, pressure}
	local listed = dido.touch.getTouches()
	t.eq("pressed: listed inside the callback", #listed == 1 and listed[1] == id, true)
	t.eq("pressed: position as the event", {dido.touch.getPosition(id)}, {x, y})
	t.near("pressed: pressure", dido.touch.getPressure(id), pressure, 1e-6)
	t.eq("ids are light userdata", type(id), "userdata")
end
function dido.touchmoved(id, x, y, dx, dy, pressure)
	seen[#seen + 1] = {"touchmoved", x, y, dx, dy}
	t.eq("moved: newest position", {dido.touch.getPosition(id)}, {x, y})
end
function dido.touchreleased(id, x, y)
	seen[#seen + 1] = {"touchreleased", x, y}
	t.eq("released: gone inside the callback", #dido.touch.getTouches(), 0)
	t.errors("released: its position is gone", function() dido.touch.getPosition(id) end,
		"Invalid active touch ID: 5", true)
end
dido.mousepressed = record("mousepressed")
dido.mousereleased = record("mousereleased")
dido.mousemoved = record("mousemoved")
dido.directorydropped = record("directorydropped")
function dido.filedropped(file) seen[#seen + 1] = {"filedropped", file:typeOf("File"), file:getFilename()} end
function dido.resize(w, h) seen[#seen + 1] = {"resize", w, h} end

local here = dido.filesystem.getSaveDirectory()
dido.filesystem.write("dropped.txt", "hello")

-- Each step pushes events in one frame; the next frame checks what arrived.
local steps = {
	-- One finger event a frame: a pump converts (and lists) every pending
	-- event before the game sees the first.
	{"a finger down", function() C.zsim_push_touch(DOWN, 5, 0.25, 0.5, 0, 0, 0.75) end,
		{{"touchpressed", 160, 240, 0, 0, 0.75}}},
	{"the finger moved", function() C.zsim_push_touch(MOTION, 5, 0.5, 0.25, 0.25, -0.25, 0.75) end,
		{{"touchmoved", 320, 120, 160, -120}}},
	{"the finger up", function() C.zsim_push_touch(UP, 5, 0.5, 0.25, 0, 0, 0) end,
		{{"touchreleased", 320, 120}}},
	{"mouse buttons, the right one as 2, and one made from a touch",
		function()
			C.zsim_push_mouse_button(1, 3, 10, 20, 0)
			C.zsim_push_mouse_button(0, 2, 11, 21, 0)
			C.zsim_push_mouse_motion(30, 40, 2, -3, 1)
		end,
		{{"mousepressed", 10, 20, 2, false}, {"mousereleased", 11, 21, 3, false}, {"mousemoved", 30, 40, 2, -3, true}}},
	{"drops: a folder, a file, and dragged text (no message)",
		function()
			C.zsim_push_drop(here, 0)
			C.zsim_push_drop(here .. "/dropped.txt", 0)
			C.zsim_push_drop("some dragged words", 1)
		end,
		{{"directorydropped", here}, {"filedropped", true, here .. "/dropped.txt"}}},
	{"the window resized by the system",
		function() C.zsim_resize_window(480, 640) end,
		{{"resize", 480, 640}}},
}

t.eq("a touch id must be light userdata", select(2, pcall(dido.touch.getPosition, 5)):find("touch id expected, got number", 1, true) ~= nil, true)
t.eq("no finger down", dido.touch.getTouches(), {})

-- wait hands back one platform event without queueing it.
dido.event.push("kept")
C.zsim_push_window_event(SHOWN, 0, 0)
t.eq("wait returns the platform event", {dido.event.wait()}, {"visible", true})
t.eq("what was queued stays", {dido.event.poll()()}, {"kept"})

local step = 0
function dido.update()
	if step > 0 then
		local s = steps[step]
		t.eq(s[1], seen, s[3])
	end
	step = step + 1
	seen = {}
	if step > #steps then
		local w, h = dido.window.getMode()
		t.eq("the window took the new size", {w, h}, {480, 640})
		return t.done()
	end
	steps[step][2]()
end
