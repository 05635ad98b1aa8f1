-- Keys and typed text end to end: events pushed into SDL's queue for the
-- translation, and real key presses from xdotool on the X server for SDL's
-- keyboard state, repeats and text input.
local t = require("testing")
local ffi = require("ffi")
local cdef = assert(io.open(assert(os.getenv("DIDO_SERVICES_CDEF"))))
ffi.cdef(cdef:read("*a"))
cdef:close()
local C = ffi.C
local kb = dido.keyboard

local SDLK_a, SCANCODE_A = 97, 4

local seen = {}
function dido.keypressed(k, s, r) seen[#seen + 1] = {"keypressed", k, s, r} end
function dido.keyreleased(k, s) seen[#seen + 1] = {"keyreleased", k, s} end
function dido.textinput(text) seen[#seen + 1] = {"textinput", text} end

local function xdo(args)
	assert(os.execute("xdotool " .. args) == 0, "xdotool " .. args)
end

-- The window takes the keyboard (there is no window manager to give it).
xdo("search --sync --name 'dido input-keys' windowfocus --sync")

local function only(list, name)
	local out = {}
	for _, e in ipairs(list) do if e[1] == name then out[#out + 1] = e end end
	return out
end

-- Each step acts, then is checked once its events have arrived (or it gave up waiting).
local steps = {
	{"pushed: a repeat is dropped while repeat is off",
		function()
			C.zsim_push_key(1, SDLK_a, SCANCODE_A, 0)
			C.zsim_push_key(1, SDLK_a, SCANCODE_A, 1)
			C.zsim_push_key(0, SDLK_a, SCANCODE_A, 0)
		end,
		function() return #seen >= 2 end,
		function() t.eq("pushed, repeat off", seen, {{"keypressed", "a", "a", false}, {"keyreleased", "a", "a"}}) end},
	{"pushed: with repeat on it arrives marked",
		function()
			kb.setKeyRepeat(true)
			C.zsim_push_key(1, SDLK_a, SCANCODE_A, 1)
			C.zsim_push_key(1, 0x10000123, 131, 0)
		end,
		function() return #seen >= 2 end,
		function()
			t.eq("pushed, repeat on", seen, {{"keypressed", "a", "a", true}, {"keypressed", "unknown", "unknown", false}})
			kb.setKeyRepeat(false)
		end},
	{"a real key held down",
		function() xdo("keydown b") end,
		function() return #seen >= 1 end,
		function()
			t.eq("pressed once", seen, {{"keypressed", "b", "b", false}})
			t.eq("b is down", kb.isDown("b"), true)
			t.eq("by scancode too", kb.isScancodeDown("b"), true)
			t.eq("any of a list", kb.isDown("a", "nosuchkey", "b"), true)
			t.eq("a table, then the rest ignored", kb.isDown({"a"}, "b"), false)
			t.eq("a table's elements", kb.isDown({"a", "b"}), true)
			t.eq("a is not", kb.isDown("a"), false)
		end},
	{"pressed again while held: a repeat, dropped",
		function() xdo("keydown b") end,
		function() return false end,
		function() t.eq("no message while repeat is off", seen, {}) end},
	{"pressed again with repeat on",
		function() kb.setKeyRepeat(true); xdo("keydown b") end,
		function() return #seen >= 1 end,
		function()
			t.eq("a repeat arrives", seen[1], {"keypressed", "b", "b", true})
			kb.setKeyRepeat(false)
		end},
	{"released",
		function() xdo("keyup b") end,
		function() return #only(seen, "keyreleased") >= 1 end,
		function()
			t.eq("released", only(seen, "keyreleased"), {{"keyreleased", "b", "b"}})
			t.eq("b is up", kb.isDown("b"), false)
		end},
	{"typing with text input off",
		function() xdo("type x") end,
		function() return #only(seen, "keyreleased") >= 1 end,
		function() t.eq("keys but no text", only(seen, "textinput"), {}) end},
	{"typing with text input on",
		function() kb.setTextInput(true); xdo("type hi") end,
		function() return #only(seen, "textinput") >= 2 end,
		function() t.eq("the text arrives", only(seen, "textinput"), {{"textinput", "h"}, {"textinput", "i"}}) end},
}

t.steps(steps, function() seen = {} end)
