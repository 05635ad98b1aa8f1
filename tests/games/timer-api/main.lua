-- dido.timer as the main loop and a game use it.
local t = require("testing")
local timer = dido.timer

local function elapsed(fn)
	local start = timer.getTime()
	fn()
	return timer.getTime() - start
end

t.truthy("sleep(0) returns at once", elapsed(function() timer.sleep(0) end) < 0.25)
t.truthy("sleep(-1) returns at once", elapsed(function() timer.sleep(-1) end) < 0.25)
t.truthy("sleep(0/0) returns at once", elapsed(function() timer.sleep(0 / 0) end) < 0.25)
t.truthy("sleep(0.001) sleeps 1 ms", elapsed(function() timer.sleep(0.001) end) >= 0.001)
t.truthy("sleep(0.02) sleeps 20 ms", elapsed(function() timer.sleep(0.02) end) >= 0.02)
t.truthy("a numeric string is a number", elapsed(function() timer.sleep("0.005") end) >= 0.005)

t.errors("sleep needs a number", function() timer.sleep() end,
	"bad argument #1 to 'sleep' (number expected, got no value)", true)
t.errors("sleep refuses a table", function() timer.sleep({}) end,
	"bad argument #1 to 'sleep' (number expected, got table)", true)

local monotonic, prev = true, timer.getTime()
for _ = 1, 10000 do
	local now = timer.getTime()
	if now < prev then monotonic = false end
	prev = now
end
t.truthy("getTime never decreases", monotonic)
t.eq("getTime is a number", type(timer.getTime()), "number")

-- The boot stepped once before main.lua: step again 16 ms later.
timer.step()
timer.sleep(0.016)
timer.step()
local dt = timer.getDelta()
t.truthy("delta measures the time between steps", dt >= 0.016 and dt < 0.5)

-- Before a second has passed the frame rate is not known yet.
t.eq("fps starts at 0", timer.getFPS(), 0)
t.eq("average delta starts at 0", timer.getAverageDelta(), 0)

-- Step for a little over a second at about 100 steps a second.
local start = timer.getTime()
while timer.getTime() - start < 1.1 do
	timer.sleep(0.01)
	timer.step()
end
local fps = timer.getFPS()
t.truthy("fps is counted after a second", fps > 10 and fps <= 110)
t.eq("fps is an integer", fps % 1, 0)
local avg = timer.getAverageDelta()
t.truthy("average delta is about 1/fps", avg > 0 and math.abs(avg * fps - 1) < 0.1)

t.done()
