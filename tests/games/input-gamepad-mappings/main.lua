-- Gamepad mappings made, read, saved and loaded again, on plain virtual sticks
-- that SDL has no mapping for until the game gives one.
local t = require("testing")
local ffi = require("ffi")
local cdef = assert(io.open(assert(os.getenv("DIDO_SERVICES_CDEF"))))
ffi.cdef(cdef:read("*a"))
cdef:close()
ffi.cdef("const char *SDL_GetPlatform(void); const char *SDL_GetHint(const char *name);")
local C = ffi.C
local platform = ffi.string(C.SDL_GetPlatform())

local js = dido.joystick
local hint = C.SDL_GetHint("SDL_ACCELEROMETER_AS_JOYSTICK")
t.eq("the game turned the accelerometer joystick off", hint ~= nil and ffi.string(hint), "0")

local added, pressed = {}, {}
function dido.joystickadded(j) added[#added + 1] = j end
function dido.gamepadpressed(j, button) pressed[#pressed + 1] = button end

-- All results of a call, as a table (an empty one for none).
local function all(...) return {n = select("#", ...), ...} end
local function mapping(guid, control) return all(js.getGamepadMapping(guid, control)) end
local function none() return {n = 0} end

-- The saved line of a GUID, and how many there were.
local function savedLines(text, guid)
	local found, count = nil, 0
	for line in text:gmatch("[^\n]*\n") do
		if line:sub(1, #guid) == guid then
			found, count = line, count + 1
		end
	end
	return found, count
end

local stick, other, stickHandle, otherHandle, guid, otherGUID

local steps = {
	{function()
		stickHandle = C.zsim_joystick_attach(0, "Dido Stick", 0x1234, 0x0010, 4, 12, 2)
		otherHandle = C.zsim_joystick_attach(0, "Other Stick", 0x1234, 0x0011, 2, 4, 0)
	end},
	{function()
		stick, other = added[1], added[2]
		t.eq("two plain sticks", {stick and stick:isGamepad(), other and other:isGamepad()}, {false, false})
		guid, otherGUID = stick:getGUID(), other:getGUID()
		t.eq("no mapping yet: no results", mapping(guid, "a"), none())

		local long = guid .. "0"
		t.cases("errors", {
			{fn = function() js.setGamepadMapping(guid:sub(2), "a", "button", 1) end, err = "Invalid joystick GUID: " .. guid:sub(2)},
			{fn = function() js.setGamepadMapping(long, "a", "button", 1) end, err = "Invalid joystick GUID: " .. long},
			{fn = function() js.getGamepadMapping("abc", "a") end, err = "Invalid joystick GUID: abc"},
			{fn = function() js.setGamepadMapping(guid, "up", "button", 1) end, err = "Invalid gamepad axis/button: up"},
			{fn = function() js.getGamepadMapping(guid, "up") end, err = "Invalid gamepad axis/button: up"},
			{fn = function() js.setGamepadMapping(guid, "a", "ring", 1) end, err = "Invalid joystick input type: ring"},
			{fn = function() js.setGamepadMapping(guid, "a", "hat", 1, "x") end, err = "Invalid joystick hat: x"},
			{fn = function() js.setGamepadMapping(guid, "a", "button", 0) end, err = "Invalid joystick input value."},
			{fn = function() js.setGamepadMapping(guid, "a", "button") end, err = "number expected"},
			{fn = function() js.loadGamepadMappings("# only a comment\n\n# and another\n") end, err = "Invalid gamepad mappings."},
			{fn = function() js.loadGamepadMappings("not a mapping") end, err = "Invalid gamepad mappings."},
			{fn = function() js.loadGamepadMappings({}) end, err = "filename, File, or FileData expected"},
		}, function(c)
			local ok, err = pcall(c.fn)
			return not ok and tostring(err):find(c.err, 1, true) ~= nil or tostring(err), true
		end)

		t.eq("a binding on a GUID SDL does not know", js.setGamepadMapping(guid, "a", "button", 1), true)
		t.eq("the stick is a gamepad now", stick:isGamepad(), true)
		-- A second binding on the same GUID is kept with the first.
		t.eq("a second binding", js.setGamepadMapping(guid, "b", "button", 2), true)
		t.cases("bindings read back", {
			{got = mapping(guid, "a"), want = all("button", 1)},
			{got = mapping(guid, "b"), want = all("button", 2)},
			{got = all(stick:getGamepadMapping("b")), want = all("button", 2)},
			{got = all(js.getGamepadMapping(stick, "a")), want = all("button", 1)},
			{got = mapping(guid, "x"), want = none()},
		}, function(c) return c.got, c.want end)

		-- One input drives one control; a control takes its new input in place.
		js.setGamepadMapping(guid, "leftx", "axis", 1)
		js.setGamepadMapping(guid, "righty", "axis", 3)
		js.setGamepadMapping(guid, "leftx", "axis", 3)
		js.setGamepadMapping(guid, "dpdown", "hat", 1, "d")
		js.setGamepadMapping(guid, "dpup", "hat", 11, "u")
		js.setGamepadMapping(guid, "dpleft", "hat", 12, "ld")
		t.cases("replaced and removed bindings, hats of two digits", {
			{got = mapping(guid, "leftx"), want = all("axis", 3)},
			{got = mapping(guid, "righty"), want = none()},
			{got = mapping(guid, "dpdown"), want = all("hat", 1, "d")},
			{got = mapping(guid, "dpup"), want = all("hat", 11, "u")},
			{got = mapping(guid, "dpleft"), want = all("hat", 12, "ld")},
			{got = mapping(guid, "a"), want = all("button", 1)},
		}, function(c) return c.got, c.want end)

		C.zsim_joystick_button(stickHandle, 1, 1)
	end},
	{function()
		t.eq("its buttons arrive as gamepad buttons", pressed, {"b"})
		t.eq("and read as one", stick:isGamepadDown("b"), true)

		local text = js.saveGamepadMappings("mappings.txt")
		t.eq("the file holds the text", dido.filesystem.read("mappings.txt"), text)
		local line, count = savedLines(text, guid)
		t.eq("one line for the stick", count, 1)
		t.eq("it ends with one platform field", line and select(2, line:gsub("platform:", "")) == 1
			and line:sub(-#platform - 12) == ",platform:" .. platform .. ",\n", true)
		for l in text:gmatch("[^\n]*\n") do
			t.eq("every line ends in the platform", l:sub(-#platform - 11), "platform:" .. platform .. ",\n")
		end

		-- The other stick's mappings, from a file written elsewhere: CR LF line
		-- ends, comments, blank lines, a line for another platform.
		local elsewhere = "03000000341200009999000000000000"
		dido.filesystem.write("pads.txt", table.concat({
			"# pads",
			"",
			otherGUID .. ",Pad b1,a:b1,x:b2,platform:" .. platform .. ",",
			elsewhere .. ",Elsewhere,a:b0,platform:Nowhere,",
			"",
		}, "\r\n"))
		t.ok("loaded from a file name", js.loadGamepadMappings, "pads.txt")
		t.eq("the other stick is a gamepad", other:isGamepad(), true)
		t.eq("its bindings", {mapping(otherGUID, "a"), mapping(otherGUID, "x")}, {all("button", 2), all("button", 3)})
		t.eq("the other platform's line was skipped", mapping(elsewhere, "a"), none())
		t.ok("a text only for elsewhere is no error", js.loadGamepadMappings, elsewhere .. ",Elsewhere,a:b0,platform:Nowhere,\n")
		t.eq("and adds nothing", mapping(elsewhere, "a"), none())

		-- Button 2 of the other stick (b1) moves to "y": the name "Pad b1" stays.
		t.eq("rebinding its input", js.setGamepadMapping(otherGUID, "y", "button", 2), true)
		local saved = js.saveGamepadMappings()
		local otherLine = savedLines(saved, otherGUID)
		t.eq("the name survives", otherLine and otherLine:sub(1, 40), otherGUID .. ",Pad b1,")
		t.eq("the bindings moved", {mapping(otherGUID, "a"), mapping(otherGUID, "y"), mapping(otherGUID, "x")},
			{none(), all("button", 2), all("button", 3)})

		-- Saved text loads back to the same bindings, from the text or a FileData.
		local direct = "03000000341200007777000000000000"
		t.ok("the text itself", js.loadGamepadMappings, direct .. ",Direct,a:b3,dpup:h10.1,")
		t.eq("read back", {mapping(direct, "a"), mapping(direct, "dpup")}, {all("button", 4), all("hat", 11, "u")})
		-- Inputs no device has: numbers past an int, below zero, or no number.
		local absurd = "03000000341200007778000000000000"
		t.ok("bindings to absurd inputs", js.loadGamepadMappings, absurd .. ",Absurd,a:b99999999999,b:b-2,x:a-5,"
			.. "y:h4294967297.1,leftx:a+3,lefty:b 4,start:h-1.1,back:b2147483647,guide:b2147483646,")
		t.cases("read as no binding", {
			{got = mapping(absurd, "a"), want = none()},
			{got = mapping(absurd, "b"), want = none()},
			{got = mapping(absurd, "x"), want = none()},
			{got = mapping(absurd, "y"), want = none()},
			{got = mapping(absurd, "leftx"), want = none()},
			{got = mapping(absurd, "lefty"), want = none()},
			{got = mapping(absurd, "start"), want = none()},
			{got = mapping(absurd, "back"), want = none()},
			{got = mapping(absurd, "guide"), want = all("button", 2147483647)},
		}, function(c) return c.got, c.want end)
		local before = js.saveGamepadMappings()
		t.ok("a FileData", js.loadGamepadMappings, dido.filesystem.newFileData(before, "m.txt"))
		t.eq("saving again gives the same text", js.saveGamepadMappings(), before)

		C.zsim_joystick_detach(otherHandle)
	end},
	{function()
		added = {}
		otherHandle = C.zsim_joystick_attach(0, "Other Stick", 0x1234, 0x0011, 2, 4, 0)
	end},
	{function()
		t.eq("the other stick came back as itself", #added == 1 and rawequal(added[1], other), true)
		t.eq("still a gamepad, its bindings kept", {other:isGamepad(), mapping(otherGUID, "y")}, {true, all("button", 2)})
		added = {}
		C.zsim_joystick_attach(0, "Upper Stick", 0x1234, 0x0012, 2, 4, 0)
		C.zsim_joystick_attach(0, "Upper File Stick", 0x1234, 0x0013, 2, 4, 0)
	end},
	{function()
		-- GUIDs in capitals, as a game may keep them: the same device.
		local set, loaded = added[1], added[2]
		local upper, upperLoaded = set:getGUID():upper(), loaded:getGUID():upper()
		t.eq("two more plain sticks", {set:isGamepad(), loaded:isGamepad(), upper ~= set:getGUID()}, {false, false, true})
		t.eq("a binding through the GUID in capitals", js.setGamepadMapping(upper, "a", "button", 1), true)
		t.eq("makes its stick a gamepad", set:isGamepad(), true)
		t.eq("read back either way", {mapping(upper, "a"), mapping(set:getGUID(), "a")}, {all("button", 1), all("button", 1)})
		t.ok("a line whose GUID is in capitals", js.loadGamepadMappings, upperLoaded .. ",Upper,a:b1,")
		t.eq("makes its stick a gamepad too", loaded:isGamepad(), true)
		local saved = js.saveGamepadMappings()
		t.eq("each saved once, as the device names it", {select(2, savedLines(saved, set:getGUID())),
			select(2, savedLines(saved, loaded:getGUID())), saved:find(upper, 1, true)}, {1, 1, nil})

		-- Not hexadecimal: SDL would read it as some other device's GUID (and
		-- its commas as more fields), so no binding could be found again.
		local bad = "zz" .. set:getGUID():sub(3)
		local commas = set:getGUID():sub(1, 21) .. ",Evil,x:b7,"
		t.cases("GUIDs that are not hexadecimal", {
			{fn = function() return js.setGamepadMapping(bad, "x", "button", 3) end, err = "Invalid joystick GUID: " .. bad},
			{fn = function() return js.setGamepadMapping(commas, "y", "button", 3) end, err = "Invalid joystick GUID: " .. commas},
			{fn = function() return js.getGamepadMapping(bad, "a") end, err = "Invalid joystick GUID: " .. bad},
		}, function(c)
			local ok, err = pcall(c.fn)
			return not ok and tostring(err):find(c.err, 1, true) ~= nil or tostring(err), true
		end)
		t.eq("and nothing was bound", {mapping(set:getGUID(), "x"), mapping(set:getGUID(), "y")}, {none(), none()})
		t.done()
	end},
}

local step = 0
function dido.update()
	step = step + 1
	steps[step][1]()
end
