-- A virtual gamepad plugged in, moved, unplugged and plugged in again, seen
-- through the callbacks and the Joystick methods as a game sees a controller.
local t = require("testing")
local ffi = require("ffi")
local cdef = assert(io.open(assert(os.getenv("DIDO_SERVICES_CDEF"))))
ffi.cdef(cdef:read("*a"))
cdef:close()
local C = ffi.C

local HAT_UP, HAT_RIGHT, HAT_DOWN, HAT_LEFT = 1, 2, 4, 8

local seen = {}
local function record(name)
	return function(j, ...) seen[#seen + 1] = {name, j, ...} end
end
for _, name in ipairs({"joystickadded", "joystickremoved", "joystickaxis", "joystickhat", "joystickpressed",
	"joystickreleased", "gamepadaxis", "gamepadpressed", "gamepadreleased"}) do
	dido[name] = record(name)
end

-- Only the messages of the named kinds, in order.
local function only(names)
	local keep = {}
	for _, n in ipairs(names) do keep[n] = true end
	local out = {}
	for _, m in ipairs(seen) do
		if keep[m[1]] then out[#out + 1] = m end
	end
	return out
end

local js = dido.joystick
ffi.cdef("const char *SDL_GetHint(const char *name);")
local hint = C.SDL_GetHint("SDL_ACCELEROMETER_AS_JOYSTICK")
t.eq("the accelerometer is a joystick by default", hint ~= nil and ffi.string(hint), "1")
t.eq("nothing plugged in", {js.getJoystickCount(), #js.getJoysticks()}, {0, 0})

local pad, pad2, first
-- A value as the single-precision float an axis reading becomes.
local function f(x) return ffi.new("float[1]", x)[0] end

-- 1 to 16, then 17, 34, 68, ...: a few keys whose length (a border) is in the hundreds of millions.
local function sparse(first)
	local list = require("table.new")(16, 32)
	for i = 1, 16 do list[i] = first end
	local k = 17
	while k <= 17 * 2 ^ 25 do list[k] = first; k = k * 2 end
	assert(#list == 17 * 2 ^ 25)
	return list
end

local function argumentErrors()
	t.cases("argument errors", {
		{name = "isDown with a sparse list", fn = function() first:isDown(sparse(1)) end, err = "number expected, got nil"},
		{name = "isGamepadDown with a sparse list", fn = function() first:isGamepadDown(sparse("a")) end, err = "string expected, got nil"},
		{name = "getAxis needs a number", fn = function() first:getAxis() end, err = "number expected"},
		{name = "isDown needs a button", fn = function() first:isDown() end, err = "number expected, got no value"},
		{name = "isDown with an empty table", fn = function() first:isDown({}) end, err = "number expected, got table"},
		{name = "isDown with a word", fn = function() first:isDown(1, "x") end, err = "number expected, got string"},
		{name = "unknown gamepad axis", fn = function() first:getGamepadAxis("up") end, err = "Invalid gamepad axis: up"},
		{name = "unknown gamepad button", fn = function() first:isGamepadDown("a", "z") end, err = "Invalid gamepad button: z"},
		{name = "isGamepadDown needs a name", fn = function() first:isGamepadDown() end, err = "string expected, got no value"},
		{name = "not a joystick", fn = function() js.getJoysticks()[1].getName({}) end, err = "Joystick expected"},
}, function(c)
	local ok, err = pcall(c.fn)
		return not ok and tostring(err):find(c.err, 1, true) ~= nil, true
	end)
end

local steps = {
	{"a gamepad plugged in", function() pad = C.zsim_joystick_attach(1, "Dido Pad", 0x1234, 0x0001, 6, 15, 1) end,
		function()
			local added = only({"joystickadded"})
			t.eq("one joystickadded", #added, 1)
			first = added[1] and added[1][2]
			t.eq("it is a Joystick", first and first:type(), "Joystick")
			t.eq("listed", js.getJoysticks(), {first})
			t.eq("connected, a gamepad, named", {first:isConnected(), first:isGamepad(), first:getName()}, {true, true, "Dido Pad"})
			t.eq("counts", {first:getAxisCount(), first:getButtonCount(), first:getHatCount()}, {6, 15, 1})
			local id, instance = first:getID()
			t.eq("the first object is id 1", id, 1)
			t.eq("its instance id", type(instance), "number")
			t.eq("its GUID is SDL's text", #first:getGUID(), 32)
			t.eq("its connected index", first:getConnectedIndex(), 1)
			-- SDL rests a virtual gamepad's triggers at the low end.
			t.eq("at rest", {first:getAxes()}, {0, 0, 0, 0, -1, -1})
			t.eq("hat centred", first:getHat(1), "c")
		end},
	{"axes, a button and the hat move",
		function()
			C.zsim_joystick_axis(pad, 0, 16384)
			C.zsim_joystick_axis(pad, 1, 327)
			C.zsim_joystick_axis(pad, 2, 328)
			C.zsim_joystick_axis(pad, 3, -32768)
			C.zsim_joystick_button(pad, 0, 1)
			C.zsim_joystick_button(pad, 14, 1)
			C.zsim_joystick_hat(pad, 0, HAT_LEFT + HAT_DOWN)
		end,
		function()
			t.eq("joystick axes, dead zone and ends included", only({"joystickaxis"}), {
				{"joystickaxis", first, 1, 0.5}, {"joystickaxis", first, 2, 0}, {"joystickaxis", first, 3, f(328 / 32768)},
				{"joystickaxis", first, 4, -1}})
			t.eq("gamepad axes", only({"gamepadaxis"}), {
				{"gamepadaxis", first, "leftx", 0.5}, {"gamepadaxis", first, "lefty", 0}, {"gamepadaxis", first, "rightx", f(328 / 32768)},
				{"gamepadaxis", first, "righty", -1}})
			t.eq("buttons", only({"joystickpressed", "gamepadpressed"}), {
				{"gamepadpressed", first, "a"}, {"joystickpressed", first, 1},
				{"gamepadpressed", first, "dpright"}, {"joystickpressed", first, 15}})
			t.eq("the hat", only({"joystickhat"}), {{"joystickhat", first, 1, "ld"}})

			t.cases("state", {
				{name = "getAxis", got = {first:getAxis(1), first:getAxis(2), first:getAxis(3), first:getAxis(4)},
					want = {0.5, 0, f(328 / 32768), -1}},
				{name = "getAxis out of range", got = {first:getAxis(0), first:getAxis(7), first:getAxis(-2^40), first:getAxis(0 / 0)},
					want = {0, 0, 0, 0}},
				{name = "getAxes", got = {first:getAxes()}, want = {0.5, 0, f(328 / 32768), -1, -1, -1}},
				{name = "isDown", got = {first:isDown(1), first:isDown(2), first:isDown(2, 15), first:isDown({3, 1}),
					first:isDown(1.9), first:isDown(0), first:isDown(16), first:isDown(2^40)},
					want = {true, false, true, true, true, false, false, false}},
				{name = "getHat", got = {first:getHat(1), first:getHat(0), first:getHat(2)}, want = {"ld", "", ""}},
				{name = "gamepad axes", got = {first:getGamepadAxis("leftx"), first:getGamepadAxis("lefty"),
					first:getGamepadAxis("righty")}, want = {0.5, 0, -1}},
				{name = "gamepad buttons", got = {first:isGamepadDown("a"), first:isGamepadDown("b"),
					first:isGamepadDown("b", "dpright"), first:isGamepadDown({"x", "a"})}, want = {true, false, true, true}},
			}, function(c) return c.got, c.want end)
			argumentErrors()
		end},
	{"a button released, the hat up and right",
		function()
			C.zsim_joystick_button(pad, 0, 0)
			C.zsim_joystick_hat(pad, 0, HAT_UP + HAT_RIGHT)
		end,
		function()
			t.eq("released", only({"joystickreleased", "gamepadreleased"}), {
				{"gamepadreleased", first, "a"}, {"joystickreleased", first, 1}})
			t.eq("the hat", only({"joystickhat"}), {{"joystickhat", first, 1, "ru"}})
			t.eq("no longer down", first:isDown(1), false)
		end},
	{"unplugged", function() C.zsim_joystick_detach(pad) end,
		function()
			t.eq("joystickremoved with the same object", only({"joystickremoved"}), {{"joystickremoved", first}})
			t.eq("none listed", {js.getJoystickCount(), #js.getJoysticks()}, {0, 0})
			t.eq("disconnected", first:isConnected(), false)
			t.eq("its id, no instance id", {first:getID()}, {1, nil})
			t.eq("no connected index", first:getConnectedIndex(), nil)
			t.eq("reads as nothing", {first:getAxis(1), first:getHat(1), first:isDown(1), first:getGamepadAxis("leftx"),
				first:isGamepadDown("a"), first:getAxisCount(), select("#", first:getAxes())}, {0, "", false, 0, false, 0, 0})
			t.eq("keeps its name and GUID", {first:getName(), #first:getGUID()}, {"Dido Pad", 32})
		end},
	{"plugged in again", function() pad = C.zsim_joystick_attach(1, "Dido Pad", 0x1234, 0x0001, 6, 15, 1) end,
		function()
			local added = only({"joystickadded"})
			t.eq("the same object comes back", #added == 1 and rawequal(added[1][2], first), true)
			t.eq("connected again, same id", {first:isConnected(), first:isGamepad(), (first:getID())}, {true, true, 1})
			t.eq("listed again", js.getJoysticks(), {first})
		end},
	{"a second pad of the same model", function() pad2 = C.zsim_joystick_attach(1, "Dido Pad", 0x1234, 0x0001, 6, 15, 1) end,
		function()
			local added = only({"joystickadded"})
			local second = added[1] and added[1][2]
			t.eq("a new object", second ~= nil and not rawequal(second, first), true)
			t.eq("the next id", second and (second:getID()), 2)
			t.eq("both listed in order", js.getJoysticks(), {first, second})
			t.eq("same model, same GUID", second and second:getGUID(), first:getGUID())
			t.eq("its connected index", second and second:getConnectedIndex(), 2)
			C.zsim_joystick_axis(pad2, 0, 32767)
		end},
	{"the second one moves alone", function() end,
		function()
			local moved = only({"joystickaxis"})
			t.eq("one joystick axis, the second's", #moved == 1 and moved[1][2] ~= first and moved[1][4], 1)
			t.eq("the first is still at rest", first:getAxis(1), 0)
		end},
}

local step = 0
function dido.update()
	if step > 0 then
		steps[step][3]()
	end
	step = step + 1
	seen = {}
	if step > #steps then
		return t.done()
	end
	steps[step][2]()
end
