-- Lua threads push events while the main thread pumps, polls and pushes its
-- own: each thread's events arrive whole and in its order, and quits made
-- on the main thread mix in without loss.
local t = require("testing")

local WORKERS = 4
local PER = 3000

local threads = {}
local last, bad = {}, 0
local quits, asked = 0, 0
local started

function dido.load()
	dido.handlers.work = function(id, i, s, even, a, b)
		if i ~= (last[id] or 0) + 1 or s ~= "w" .. id .. "-" .. i or even ~= (i % 2 == 0) or a ~= i or b ~= i then
			bad = bad + 1
		end
		last[id] = i
	end
	for id = 0, WORKERS do
		last[id] = 0
	end
	for id = 1, WORKERS do
		threads[id] = dido.thread.newThread("pusher.lua")
		threads[id]:start(id, PER)
	end
	started = dido.timer.getTime()
end

-- Every quit asked for comes through, and is turned down.
function dido.quit()
	quits = quits + 1
	return true
end

local function finish()
	for id = 1, WORKERS do
		t.eq("thread " .. id .. " pushed everything", last[id], PER)
		t.eq("thread " .. id .. " has no error", threads[id]:getError(), nil)
	end
	t.eq("the main thread's events all arrived", last[0], asked)
	t.eq("every event came whole and in order", bad, 0)
	t.eq("every quit came through", quits, asked)
	t.done()
end

function dido.update(dt)
	asked = asked + 1
	dido.event.push("work", 0, asked, "w0-" .. asked, asked % 2 == 0, asked, asked)
	dido.event.quit()

	local done = true
	for id = 1, WORKERS do
		done = done and last[id] == PER and not threads[id]:isRunning()
	end
	if done or dido.timer.getTime() - started > 30 then
		-- What this frame pushed is taken at the next pump.
		dido.update = function()
			finish()
		end
	end
end
