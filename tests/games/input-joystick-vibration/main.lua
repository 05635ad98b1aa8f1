-- Vibration over a scripted haptic device (there is none here): which effect
-- plays for which device, with what strength and length, and what reads back.
local t = require("testing")
local ffi = require("ffi")
local cdef = assert(io.open(assert(os.getenv("DIDO_SERVICES_CDEF"))))
ffi.cdef(cdef:read("*a"))
cdef:close()
local C = ffi.C

local SINE, LEFTRIGHT, CUSTOM = 2, 4, 2048
local INF = "4294967295"

local pad, stick
function dido.joystickadded(j)
	if j:isGamepad() then pad = j else stick = j end
end

-- Each case: a device (effects, axes, whether stopping fails), then steps run
-- in order on the gamepad (or the plain stick): a method and its arguments,
-- with the results expected, or an advance of the device's clock.
local cases = {
	{name = "no haptic device at all", device = false, steps = {
		{"isVibrationSupported", {}, {false}},
		{"setVibration", {1}, {false}},
		{"setVibration", {}, {true}},
		{"getVibration", {}, {0, 0}},
	}, calls = ""},
	{name = "left and right motors, no end", device = {LEFTRIGHT, 2}, steps = {
		{"isVibrationSupported", {}, {true}},
		{"setVibration", {1}, {true}},
		{"getVibration", {}, {1, 1}},
	}, calls = "open\nnew leftright length=" .. INF .. " large=65535 small=65535\nrun 0\n"},
	{name = "a timed vibration ends, and is updated in place", device = {LEFTRIGHT, 2}, steps = {
		{"setVibration", {1}, {true}},
		{"setVibration", {0.5, 0.25, 2}, {true}},
		{"getVibration", {}, {0.5, 0.25}},
		{advance = 1999},
		{"getVibration", {}, {0.5, 0.25}},
		{advance = 1},
		{"getVibration", {}, {0, 0}},
	}, calls = "open\nnew leftright length=" .. INF .. " large=65535 small=65535\nrun 0\n"
		.. "update 0 leftright length=2000 large=32767 small=16383\nrun 0\nstop 0\n"},
	{name = "stopping with nothing playing succeeds", device = {LEFTRIGHT, 2}, steps = {
		{"isVibrationSupported", {}, {true}},
		{"setVibration", {}, {true}},
		{"setVibration", {0, 0}, {true}},
		{"setVibration", {0 / 0}, {true}},
	}, calls = "open\n"},
	{name = "stopping what plays", device = {LEFTRIGHT, 2}, steps = {
		{"setVibration", {0.5}, {true}},
		{"setVibration", {0, 0}, {true}},
		{"getVibration", {}, {0, 0}},
	}, calls = "open\nnew leftright length=" .. INF .. " large=32767 small=32767\nrun 0\nstop 0\n"},
	{name = "a stop that fails keeps the strengths", device = {LEFTRIGHT, 2, 1}, steps = {
		{"setVibration", {1, 0.5}, {true}},
		{"setVibration", {}, {false}},
		{"getVibration", {}, {1, 0.5}},
	}, calls = "open\nnew leftright length=" .. INF .. " large=65535 small=32767\nrun 0\nstop 0\n"},
	{name = "strengths clamped", device = {LEFTRIGHT, 2}, steps = {
		{"setVibration", {2, -1}, {true}},
		{"getVibration", {}, {1, 0}},
	}, calls = "open\nnew leftright length=" .. INF .. " large=65535 small=0\nrun 0\n"},
	{name = "too long is no end", device = {LEFTRIGHT, 2}, steps = {
		{"setVibration", {1, 1, 5000000}, {true}},
		{advance = 100000000},
		{"getVibration", {}, {1, 1}},
	}, calls = "open\nnew leftright length=" .. INF .. " large=65535 small=65535\nrun 0\n"},
	{name = "the longest length there is", device = {LEFTRIGHT, 2}, steps = {
		{"setVibration", {1, 1, 4294967}, {true}},
	}, calls = "open\nnew leftright length=4294967000 large=65535 small=65535\nrun 0\n"},
	{name = "a sine at the stronger side", device = {SINE, 1}, steps = {
		{"isVibrationSupported", {}, {true}},
		{"setVibration", {0.2, 0.8}, {true}},
		{"getVibration", {}, {ffi.new("float[1]", 0.2)[0], ffi.new("float[1]", 0.8)[0]}},
	}, calls = "open\nnew sine length=" .. INF .. " period=10 magnitude=26213\nrun 0\n"},
	{name = "a custom effect on a gamepad of two axes", device = {CUSTOM, 2}, steps = {
		{"isVibrationSupported", {}, {true}},
		{"setVibration", {0.5, 0.25, 0.5}, {true}},
		{"getVibration", {}, {0.5, 0.25}},
	}, calls = "open\nnew custom length=500 channels=2 period=10 samples=2 data=16383,8191,16383,8191\nrun 0\n"},
	{name = "a custom effect needs two axes", device = {CUSTOM, 3}, steps = {
		{"isVibrationSupported", {}, {true}},
		{"setVibration", {1}, {false}},
		{"getVibration", {}, {0, 0}},
	}, calls = "open\n"},
	{name = "a custom effect only on a gamepad", device = {CUSTOM, 2}, on = "stick", steps = {
		{"isVibrationSupported", {}, {false}},
		{"setVibration", {1}, {false}},
	}, calls = "open\n"},
	{name = "no effect it knows", device = {0, 2}, steps = {
		{"isVibrationSupported", {}, {false}},
		{"setVibration", {1}, {false}},
	}, calls = "open\n"},
	{name = "a new device after the old one went", device = {LEFTRIGHT, 2}, steps = {
		{"setVibration", {1}, {true}},
		{reinstall = {SINE, 1}},
		{"setVibration", {1}, {true}},
	}, calls = "open\nnew leftright length=" .. INF .. " large=65535 small=65535\nrun 0\n"
		.. "open\nnew sine length=" .. INF .. " period=10 magnitude=32767\nrun 0\n"},
}

local function install(device)
	C.zsim_haptic_install(device[1], device[2], device[3] or 0)
end

local function run()
	t.cases("vibration", cases, function(case)
		local j = case.on == "stick" and stick or pad
		if case.device then install(case.device) else C.zsim_haptic_remove() end
		-- Each case starts from a device of its own, with nothing open.
		j:setVibration()
		ffi.string(C.zsim_haptic_calls())

		local got, want = {}, {}
		for i, s in ipairs(case.steps) do
			if s.advance then
				C.zsim_haptic_advance(s.advance)
			elseif s.reinstall then
				install(s.reinstall)
			else
				got[i] = {j[s[1]](j, unpack(s[2]))}
				want[i] = s[3]
			end
		end
		got.calls = case.device and ffi.string(C.zsim_haptic_calls()) or ""
		want.calls = case.calls
		return got, want
	end)
	C.zsim_haptic_remove()

	t.errors("a strength must be a number", function() pad:setVibration("strong") end, "number expected")
end

local step = 0
function dido.update()
	step = step + 1
	if step == 1 then
		C.zsim_joystick_attach(1, "Dido Pad", 0x1234, 0x0001, 6, 15, 1)
		C.zsim_joystick_attach(0, "Dido Stick", 0x1234, 0x0010, 2, 4, 0)
	elseif step == 2 then
		t.eq("a gamepad and a stick", {pad ~= nil, stick ~= nil}, {true, true})
		run()
		t.done()
	end
end
