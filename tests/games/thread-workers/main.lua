-- Four workers share one job channel; every result arrives exactly once, and
-- a failing worker is reported once through dido.threaderror.
local t = require("testing")

local JOBS = 10000
local WORKERS = 4

local jobs, results
local workers = {}
local failing
local seen = {}
local received, hellos, byes = 0, {}, {}
local duplicates = 0
local errors = {}
local started
local finishedAt

function dido.load()
	jobs = dido.thread.getChannel("jobs")
	results = dido.thread.getChannel("results")

	for i = 1, WORKERS do
		workers[i] = dido.thread.newThread("worker.lua")
		t.eq("worker " .. i .. " starts", workers[i]:start("work", i), true)
	end
	failing = dido.thread.newThread("worker.lua")
	failing:start("fail", 99)

	for j = 1, JOBS do jobs:push(j) end
	for _ = 1, WORKERS do jobs:push("stop") end
	started = dido.timer.getTime()
end

function dido.threaderror(thread, message)
	errors[#errors + 1] = {thread = thread, message = message}
end

local function finish()
	t.eq("every result arrived", received, JOBS)
	t.eq("no result arrived twice", duplicates, 0)
	local missing = 0
	for j = 1, JOBS do
		if not seen[j] then missing = missing + 1 end
	end
	t.eq("no result is missing", missing, 0)
	for i = 1, WORKERS do
		t.eq("worker " .. i .. " said hello with the compiler off", hellos[i], false)
		t.eq("worker " .. i .. " said goodbye", byes[i], true)
		t.eq("worker " .. i .. " has stopped", workers[i]:isRunning(), false)
		t.eq("worker " .. i .. " has no error", workers[i]:getError(), nil)
	end
	t.eq("the job channel is empty", jobs:getCount(), 0)

	t.eq("one threaderror", #errors, 1)
	if errors[1] then
		t.truthy("the event names the failing thread", errors[1].thread == failing)
		t.truthy("the message has the chunk and line", errors[1].message:find("^worker%.lua:5: worker 99 was told to fail$"))
		t.eq("getError has the same text", failing:getError(), errors[1].message)
	end
	t.eq("the main state runs without the compiler", jit.status(), false)
	t.done()
end

function dido.update(dt)
	while true do
		local r = results:pop()
		if r == nil then break end
		if r.job then
			if seen[r.job] then duplicates = duplicates + 1 end
			seen[r.job] = true
			received = received + 1
		elseif r.hello then
			hellos[r.hello] = r.jit
		elseif r.bye then
			byes[r.bye] = true
		end
	end

	local now = dido.timer.getTime()
	local allDone = received >= JOBS and #errors >= 1
	for i = 1, WORKERS do
		allDone = allDone and byes[i] and not workers[i]:isRunning()
	end
	-- A few more frames, so a second threaderror would have been seen.
	if allDone and not finishedAt then finishedAt = now end
	if (finishedAt and now - finishedAt > 0.2) or now - started > 30 then
		finish()
	end
end
