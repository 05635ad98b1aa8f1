-- The application sent to the background and back by the signals the README
-- documents: focus goes and comes back, drawing stops while updates go on.
local t = require("testing")
local ffi = require("ffi")
local C = ffi.C
-- raise: the signal is handled before it returns, so the next pump carries it out.
ffi.cdef("int raise(int sig);")
local SIGUSR1, SIGUSR2 = 10, 12

t.eq("the window set the mode up", ffi.string(C.zsim_graphics_calls()), "unSetMode\nsetMode 320 200\n")

-- The boot loop draws through dido.graphics; the recording module answers isActive.
dido.graphics = {
	isActive = function() return C.zsim_graphics_active() == 1 end,
	clear = function() end,
	origin = function() end,
	present = function() end,
	getBackgroundColor = function() return 0, 0, 0, 255 end,
}

local frame, draws, focus = 0, 0, {}
local drawsAt = {}
function dido.draw() draws = draws + 1 end
function dido.focus(f) focus[#focus + 1] = {frame, f} end

function dido.update()
	frame = frame + 1
	drawsAt[frame] = draws
	if frame == 5 then
		focus = {}
		C.raise(SIGUSR1)
	elseif frame == 15 then
		t.eq("focus lost on backgrounding", focus, {{5, false}})
		t.eq("no draw while in the background", draws, drawsAt[6])
		t.eq("updates went on", frame - 5, 10)
		C.raise(SIGUSR2)
	elseif frame == 20 then
		t.eq("focus back on foregrounding", focus[#focus], {15, true})
		t.eq("drawing resumed", draws > drawsAt[16], true)
		t.eq("graphics was told both", ffi.string(C.zsim_graphics_calls()), "setActive false\nsetActive true\n")
		t.done()
	end
end
