-- Assertions and case tables for test games. Each game ends with testing.done(),
-- which prints "N passed, N failed" and exits with the status.
local testing = {}

local passed, failed = 0, 0

local function show(v)
	if type(v) == "string" then return string.format("%q", v) end
	if type(v) ~= "table" then return tostring(v) end
	local parts = {}
	for k, x in pairs(v) do parts[#parts + 1] = "[" .. show(k) .. "]=" .. show(x) end
	table.sort(parts)
	return "{" .. table.concat(parts, ", ") .. "}"
end
testing.show = show

local function same(a, b, seen)
	if a == b then return true end
	if type(a) == "number" and type(b) == "number" and a ~= a and b ~= b then return true end
	if type(a) ~= "table" or type(b) ~= "table" then return false end
	seen = seen or {}
	if seen[a] == b then return true end
	seen[a] = b
	for k, v in pairs(a) do
		if not same(v, b[k], seen) then return false end
	end
	for k in pairs(b) do
		if a[k] == nil then return false end
	end
	return true
end
testing.same = same

local function pass() passed = passed + 1 end
local function fail(name, why)
	failed = failed + 1
	print(("FAIL %s: %s"):format(name, why))
end

-- Deep equality.
function testing.eq(name, got, expected)
	if same(got, expected) then pass() else fail(name, ("got %s, expected %s"):format(show(got), show(expected))) end
end

-- Numbers within a tolerance.
function testing.near(name, got, expected, tolerance)
	tolerance = tolerance or 1e-6
	if type(got) == "number" and math.abs(got - expected) <= tolerance then pass()
	else fail(name, ("got %s, expected %s (within %s)"):format(show(got), show(expected), tolerance)) end
end

function testing.truthy(name, value)
	if value then pass() else fail(name, "got " .. show(value)) end
end

-- fn must raise an error whose message matches pattern (a plain substring when plain is true).
function testing.errors(name, fn, pattern, plain)
	local ok, err = pcall(fn)
	if ok then return fail(name, "no error") end
	err = tostring(err)
	if pattern == nil or err:find(pattern, 1, plain) then pass()
	else fail(name, ("error %s does not match %s"):format(show(err), show(pattern))) end
end

-- fn must not raise; its results are returned.
function testing.ok(name, fn, ...)
	local results = {pcall(fn, ...)}
	if results[1] then pass() else fail(name, "error " .. tostring(results[2])) end
	return unpack(results, 2)
end

-- Runs fn(case) for every case of the table; a case is named by its name field or index.
-- fn returns (got, expected), or raises for an unexpected error.
function testing.cases(name, cases, fn)
	for i, case in ipairs(cases) do
		local label = name .. "[" .. tostring(case.name or i) .. "]"
		local ok, got, expected = pcall(fn, case)
		if not ok then fail(label, "error " .. tostring(got))
		elseif same(got, expected) then pass()
		else fail(label, ("got %s, expected %s"):format(show(got), show(expected))) end
	end
end

-- The next value of channel, waiting at most seconds (channels have no time-out
-- of their own); nil when none came in time.
function testing.receive(channel, seconds)
	local timer = dido.timer or require("dido.timer")
	local deadline = timer.getTime() + seconds
	while channel:getCount() == 0 do
		if timer.getTime() > deadline then return nil end
		timer.sleep(0.001)
	end
	return channel:pop()
end

-- For conf.lua: no window, and only the named modules open.
function testing.only(t, ...)
	t.window = false
	local keep = {}
	for _, name in ipairs({...}) do keep[name] = true end
	for name in pairs(t.modules) do t.modules[name] = keep[name] == true end
end

function testing.counts() return passed, failed end

-- What is on the screen now, as ImageData (call it inside dido.draw, before
-- present). Also saved as <game>-<name>.png in the folder the test command
-- names, for a person to look at.
function testing.screenshot(name)
	local shot = dido.graphics.newScreenshot()
	local dir = os.getenv("DIDO_TEST_ARTIFACTS")
	if dir and dir ~= "" then
		local file = io.open(("%s/%s-%s.png"):format(dir, os.getenv("DIDO_TEST_NAME") or "game", name), "wb")
		if file then
			file:write(shot:encode("png"):getString())
			file:close()
		end
	end
	return shot
end

-- Runs one function per frame inside dido.draw, then ends the game.
function testing.frames(list)
	local frame = 0
	function dido.draw()
		frame = frame + 1
		if list[frame] then
			list[frame]()
		else
			testing.done()
		end
	end
end

-- Runs steps {name, start, ready, check} in dido.update, one after another:
-- start, then up to 40 frames (10 ms apart) until ready, then check; begin()
-- runs before each start. Ends the game after the last.
function testing.steps(steps, begin)
	local step, waited = 0, 0
	function dido.update()
		if step > 0 then
			local s = steps[step]
			waited = waited + 1
			if not s[3]() and waited < 40 then
				dido.timer.sleep(0.01)
				return
			end
			s[4]()
		end
		step = step + 1
		waited = 0
		if begin then begin() end
		if step > #steps then
			return testing.done()
		end
		steps[step][2]()
	end
end

-- The pixel at x, y of an ImageData, as a table {r, g, b, a}.
function testing.pixel(data, x, y)
	return {data:getPixel(x, y)}
end

-- Whether two colours {r, g, b[, a]} differ by at most tolerance in every channel.
function testing.close(a, b, tolerance)
	for i = 1, math.max(#a, #b) do
		if math.abs((a[i] or 255) - (b[i] or 255)) > (tolerance or 0) then return false end
	end
	return true
end

-- Lit pixels (any channel above 127) in a box of an ImageData, with their
-- bounds: count, minx, maxx, miny, maxy.
function testing.ink(data, x0, y0, x1, y1)
	local n, minx, maxx, miny, maxy = 0, math.huge, -1, math.huge, -1
	for y = y0, y1 do
		for x = x0, x1 do
			local r, g, b = data:getPixel(x, y)
			if r > 127 or g > 127 or b > 127 then
				n = n + 1
				minx, maxx = math.min(minx, x), math.max(maxx, x)
				miny, maxy = math.min(miny, y), math.max(maxy, y)
			end
		end
	end
	return n, minx, maxx, miny, maxy
end

-- Colours equal within a tolerance per channel.
function testing.color(name, got, expected, tolerance)
	tolerance = tolerance or 1
	for i = 1, 4 do
		if type(got[i]) ~= "number" or math.abs(got[i] - (expected[i] or 255)) > tolerance then
			return fail(name, ("got %s, expected %s (within %s)"):format(show(got), show(expected), tolerance))
		end
	end
	pass()
end

function testing.done()
	print(("%d passed, %d failed"):format(passed, failed))
	io.stdout:flush()
	os.exit(failed == 0 and passed > 0 and 0 or 1, true)
end

return testing
