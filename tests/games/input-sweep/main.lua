-- The objects only the platform's events make (Joysticks, a finger's touch
-- id, a DroppedFile), swept with careless arguments while they live and once
-- they are gone: a Joystick unplugged, a finger lifted, a DroppedFile
-- collected by hand.
local t = require("testing")
local sweep = require("sweep")
local ffi = require("ffi")
local cdef = assert(io.open(assert(os.getenv("DIDO_SERVICES_CDEF"))))
ffi.cdef(cdef:read("*a"))
cdef:close()
local C = ffi.C

local DOWN, UP = 0, 1
local joysticks, dropped = {}, nil
function dido.joystickadded(j) joysticks[#joysticks + 1] = j end
function dido.filedropped(file) dropped = file end

dido.filesystem.write("dropped.txt", "hello")
local here = dido.filesystem.getSaveDirectory()
local pad, stick

local function objects()
	local list = {"leftx", "a", "dpup", "start", "triggerleft", "c", "u", "l"}
	for _, j in ipairs(joysticks) do list[#list + 1] = j end
	for _, id in ipairs(dido.touch.getTouches()) do list[#list + 1] = id end
	list[#list + 1] = dropped
	return list
end

local function sweepAll(when)
	local extra = objects()
	t.ok("joystick module " .. when, function() sweep.module("joystick", dido.joystick, nil, extra) end)
	t.ok("touch module " .. when, function() sweep.module("touch", dido.touch, nil, extra) end)
	for i, j in ipairs(joysticks) do
		t.ok("Joystick " .. i .. " " .. when, function() sweep.methods("Joystick", j, {__gc = true}, extra) end)
	end
	if dropped then
		t.ok("DroppedFile " .. when, function() sweep.methods("DroppedFile", dropped, {__gc = true}, extra) end)
		t.ok("filesystem with a DroppedFile " .. when, function()
			for _, name in ipairs({"mount", "unmount", "newFileData", "lines", "load"}) do
				sweep.fn("filesystem." .. name, dido.filesystem[name], extra)
			end
		end)
	end
end

local steps = {
	function()
		pad = C.zsim_joystick_attach(1, "Sweep Pad", 0x1234, 0x0001, 6, 15, 1)
		stick = C.zsim_joystick_attach(0, "Sweep Stick", 0x1234, 0x0002, 3, 4, 2)
		C.zsim_push_touch(DOWN, 7, 0.25, 0.5, 0, 0, 0.5)
		C.zsim_push_drop(here .. "/dropped.txt", 0)
	end,
	function()
		t.eq("two joysticks, a finger and a dropped file", {#joysticks, #dido.touch.getTouches(), dropped and dropped:type()},
			{2, 1, "DroppedFile"})
		sweepAll("while they live")
		C.zsim_joystick_detach(pad)
		C.zsim_joystick_detach(stick)
		C.zsim_push_touch(UP, 7, 0.25, 0.5, 0, 0, 0)
	end,
	function()
		t.eq("unplugged, lifted", {joysticks[1]:isConnected(), joysticks[2]:isConnected(), #dido.touch.getTouches()},
			{false, false, 0})
		sweepAll("once gone")
		t.ok("collected by hand", function()
			for _, j in ipairs(joysticks) do sweep.collected("Joystick", j) end
			if dropped then sweep.collected("DroppedFile", dropped) end
		end)
		t.eq("no C++ exception got past the bindings", sweep.faults, {})
		print(("%d careless calls"):format(sweep.calls))
	end,
}

local step = 0
function dido.update()
	step = step + 1
	if steps[step] then return steps[step]() end
	t.done()
end
