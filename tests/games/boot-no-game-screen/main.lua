-- The no-game screen as the boot shows it (conf.lua installs it the boot's
-- way): its configuration, the drawn screen read back from screenshots, and
-- its keys, taps and resizing sent as the device would.
local t = require("testing")
local ffi = require("ffi")
local cdef = assert(io.open(assert(os.getenv("DIDO_SERVICES_CDEF"))))
ffi.cdef(cdef:read("*a"))
cdef:close()
local C = ffi.C
local g = dido.graphics

local GROUND = {136, 193, 206, 255}
local DOWN, UP = 0, 1

-- Its configuration, read back from the open window and the loaded modules.
t.eq("title", dido.window.getTitle(), "DIDO 0.10.2 (Ruvor Avode)")
t.eq("gamma-correct", g.isGammaCorrect(), true)
t.eq("modules it leaves out", {dido.audio, dido.sound, dido.physics, dido.joystick}, {})
local _, _, flags = dido.window.getMode()
t.eq("window flags", {flags.resizable, flags.highdpi, flags.borderless}, {true, true, true})

-- The globals it defines: only its images and entities besides dido's fields.
local before = {}
for k in pairs(_G) do before[k] = true end
-- The screen's colours come from the random generator the boot seeds with the
-- clock; about one boot in eighty picks a checkerboard of two near hues, whose
-- swap each second shows no change. A fixed seed makes every run draw the same
-- screen (this one starts on the plain random colours).
local load = dido.load
function dido.load(...)
	dido.math.setRandomSeed(1)
	load(...)
	local added = {}
	for k in pairs(_G) do
		if not before[k] then added[#added + 1] = k end
	end
	table.sort(added)
	t.eq("new globals", added, {"g_entities", "g_images"})
	local names = {}
	for name, image in pairs(g_images) do
		if image:typeOf("Image") then names[#names + 1] = name end
	end
	table.sort(names)
	t.eq("its images", names, {"body", "eye", "lid", "pupil", "shadow", "tiles", "tiles@2x"})
	t.eq("two entities", #g_entities, 2)
end

-- Quit messages are seen and kept from ending the cycle.
local quits = 0
function dido.quit()
	quits = quits + 1
	return true
end

local function close(r, g, b, c, tolerance)
	return math.abs(r - c[1]) <= tolerance and math.abs(g - c[2]) <= tolerance and math.abs(b - c[3]) <= tolerance
end

-- Grid points of the screen away from the words and the character, in rows
-- of 32-pixel cells: the corners (where no turning tile ever reaches) and the
-- cell middles.
local function fieldSamples(shot, w, h)
	local corners, middles = {}, {}
	for row = 0, math.floor(h / 32) - 1 do
		local y = row * 32
		if y + 32 < h / 2 - 140 or y > h / 2 + 140 then
			for col = 1, math.floor(w / 32) - 1 do
				corners[#corners + 1] = {shot:getPixel(col * 32, y == 0 and 32 or y)}
				middles[#middles + 1] = {shot:getPixel(col * 32 - 16, y + 16)}
			end
		end
	end
	return corners, middles
end

-- Near-white pixels (the letter tiles) in a band: count and horizontal extent.
local function letters(shot, y0, y1)
	local n, minx, maxx = 0, math.huge, -1
	for y = y0, y1, 2 do
		for x = 0, shot:getWidth() - 1 do
			local r, gg, b = shot:getPixel(x, y)
			if r > 225 and gg > 225 and b > 225 then
				n = n + 1
				minx, maxx = math.min(minx, x), math.max(maxx, x)
			end
		end
	end
	return n, minx, maxx
end

-- The character's pixels about the middle: its body colour, and the pupils'
-- count and mean x.
local function character(shot, cx, cy)
	local body, dark, sumx = 0, 0, 0
	for y = cy - 50, cy + 50 do
		for x = cx - 48, cx + 48 do
			local r, gg, b = shot:getPixel(x, y)
			if r > 230 and gg > 140 and gg < 225 and b < 150 then body = body + 1 end
			if r < 75 and gg < 55 and b < 75 and b >= r then
				dark = dark + 1
				sumx = sumx + x
			end
		end
	end
	return body, dark, dark > 0 and sumx / dark or 0
end

-- The test script runs as a coroutine, one step per frame after the screen has drawn.
local script = coroutine.wrap(function()
	local function frame() coroutine.yield() end
	local function frames(n) for _ = 1, n do frame() end end
	local function wait(seconds)
		local stop = dido.timer.getTime() + seconds
		repeat frame() until dido.timer.getTime() >= stop
	end
	-- The screen's own time: each frame counts at most 0.1 s, so a slow frame counts less.
	local function played(seconds)
		local passed = 0
		repeat
			frame()
			passed = passed + math.min(dido.timer.getDelta(), 0.1)
		until passed >= seconds
	end
	local function tap(id, x, y)
		C.zsim_push_touch(DOWN, id, x / 800, y / 600, 0, 0, 1)
		C.zsim_push_touch(UP, id, x / 800, y / 600, 0, 0, 0)
		frame()
	end
	-- Both taps reach the screen in one frame, so a slow frame can't part them.
	local function doubleTap(x1, y1, x2, y2)
		for _, p in ipairs({{x1, y1}, {x2, y2}}) do
			C.zsim_push_touch(DOWN, 1, p[1] / 800, p[2] / 600, 0, 0, 1)
			C.zsim_push_touch(UP, 1, p[1] / 800, p[2] / 600, 0, 0, 0)
		end
		frame()
	end
	local function boxes()
		local file = io.open(os.getenv("DIDO_MESSAGEBOX_LOG"))
		if not file then return 0 end
		local n = 0
		for line in file:lines() do
			if line:find("Exit No-Game Screen", 1, true) then n = n + 1 end
		end
		file:close()
		return n
	end

	frames(3)
	local w, h = g.getDimensions()
	t.eq("window size", {w, h}, {800, 600})
	local shot = t.screenshot("screen")

	local corners, middles = fieldSamples(shot, w, h)
	local ground, tiled, colours = 0, 0, {}
	for _, c in ipairs(corners) do
		if close(c[1], c[2], c[3], GROUND, 3) then ground = ground + 1 end
	end
	for _, c in ipairs(middles) do
		if not close(c[1], c[2], c[3], GROUND, 12) then tiled = tiled + 1 end
		colours[("%d,%d,%d"):format(math.floor(c[1] / 16), math.floor(c[2] / 16), math.floor(c[3] / 16))] = true
	end
	local distinct = 0
	for _ in pairs(colours) do distinct = distinct + 1 end
	t.truthy(("the ground shows between tiles (%d of %d)"):format(ground, #corners), ground >= #corners * 0.95)
	t.truthy(("tiles cover the cells (%d of %d)"):format(tiled, #middles), tiled >= #middles * 0.7)
	t.truthy(("tiles in several colours (%d)"):format(distinct), distinct >= 2)

	-- "No GAME" is 30 cells wide and "RUVOR AVODE" 42, each cell 12 pixels.
	local n1, a1, b1 = letters(shot, 174, 234)
	local n2, a2, b2 = letters(shot, 366, 426)
	t.truthy("letter tiles above the character: " .. n1, n1 > 300)
	t.truthy("letter tiles below it: " .. n2, n2 > 300)
	t.near("the upper word's width", b1 - a1, 30 * 12, 14)
	t.near("the lower word's width", b2 - a2, 42 * 12, 14)
	t.near("the upper word is centred", (a1 + b1) / 2, 400, 8)
	t.near("the lower word is centred", (a2 + b2) / 2, 400, 8)
	local body = character(shot, 400, 300)
	t.truthy("the character stands in the middle: " .. body, body > 2000)

	-- A generation later the tiles have other colours.
	played(1.5)
	local _, later = fieldSamples(g.newScreenshot(), w, h)
	local changed = 0
	for i, c in ipairs(later) do
		if not close(c[1], c[2], c[3], middles[i], 10) then changed = changed + 1 end
	end
	t.truthy(("colours changed after a second (%d of %d)"):format(changed, #later), changed >= #later * 0.5)

	-- The pupils turn toward the last press (retried while the character blinks).
	local function pupilsAfterPress(x)
		C.zsim_push_mouse_button(1, 1, x, 300, 0)
		C.zsim_push_mouse_button(0, 1, x, 300, 0)
		played(0.4)
		for _ = 1, 20 do
			local _, dark, meanx = character(g.newScreenshot(), 400, 300)
			if dark > 100 then return meanx end
			played(0.05)
		end
	end
	local left, right = pupilsAfterPress(0), pupilsAfterPress(799)
	t.truthy(("the pupils follow the press (%s, %s)"):format(left, right), left and right and right - left > 6)

	-- A double tap asks to leave: answered "Cancel" it stays.
	doubleTap(400, 300, 410, 305)
	frames(2)
	t.eq("a double tap asks", boxes(), 1)
	t.eq("Cancel stays", quits, 0)

	-- Taps too far apart, too slow, or with a second finger down do not ask.
	wait(0.35)
	tap(1, 400, 300)
	tap(1, 470, 300)
	wait(0.35)
	tap(1, 400, 300)
	wait(0.35)
	tap(1, 400, 300)
	wait(0.35)
	tap(1, 300, 300)
	C.zsim_push_touch(DOWN, 1, 0.5, 0.5, 0, 0, 1)
	frame()
	C.zsim_push_touch(DOWN, 2, 0.51, 0.5, 0, 0, 1)
	frame()
	C.zsim_push_touch(UP, 1, 0.5, 0.5, 0, 0, 0)
	C.zsim_push_touch(UP, 2, 0.51, 0.5, 0, 0, 0)
	frames(2)
	t.eq("far, slow and two-finger taps do not ask", boxes(), 1)

	-- Answered "OK", it quits.
	wait(0.35)
	doubleTap(200, 200, 205, 195)
	frames(2)
	t.eq("asked again", boxes(), 2)
	t.eq("OK quits", quits, 1)

	-- Escape quits; "f" toggles fullscreen.
	local before = quits
	C.zsim_push_key(1, 27, 41, 0)
	C.zsim_push_key(0, 27, 41, 0)
	frames(2)
	t.eq("escape quits", quits - before, 1)
	C.zsim_push_key(1, 102, 9, 0)
	C.zsim_push_key(0, 102, 9, 0)
	frames(2)
	local on = dido.window.getFullscreen()
	C.zsim_push_key(1, 102, 9, 0)
	C.zsim_push_key(0, 102, 9, 0)
	frames(2)
	t.eq("f toggles fullscreen on and off", {on, (dido.window.getFullscreen())}, {true, false})

	-- A larger window is tiled to its new edges, the character and words moved to its middle.
	C.zsim_resize_window(1000, 720)
	frames(3)
	w, h = g.getDimensions()
	t.eq("resized", {w, h}, {1000, 720})
	shot = t.screenshot("resized")
	corners, middles = fieldSamples(shot, w, h)
	ground, tiled = 0, 0
	for i = 1, #corners do
		local c, m = corners[i], middles[i]
		if close(c[1], c[2], c[3], GROUND, 3) then ground = ground + 1 end
		if not close(m[1], m[2], m[3], GROUND, 12) then tiled = tiled + 1 end
	end
	t.truthy(("the ground shows to the new edges (%d of %d)"):format(ground, #corners), ground >= #corners * 0.95)
	t.truthy(("tiles reach the new edges (%d of %d)"):format(tiled, #middles), tiled >= #middles * 0.7)
	t.truthy("the character moved to the new middle", character(shot, 500, 360) > 2000)
	local n3, a3, b3 = letters(shot, 360 - 126, 360 - 66)
	t.near("the upper word is centred again", (a3 + b3) / 2, 500, 8)

	t.done()
end)

local draw = dido.draw
function dido.draw()
	draw()
	script()
end
