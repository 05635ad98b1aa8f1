-- A restart hands none of one boot's threads or events to the next: threads
-- blocked on a channel when their boot ends give up with an error, and what
-- an ended boot's threads post (a "threaderror", an event of their own) never
-- reaches a later boot. Named channels and their messages stay, as any boot
-- may look them up.
local t = require("testing")
local fs = dido.filesystem
local BOOTS = 12

local boot = (tonumber((fs.read("boots.txt"))) or 0) + 1
fs.write("boots.txt", tostring(boot))

local function osThreads()
	local f = assert(io.open("/proc/self/status"))
	local n
	for line in f:lines() do
		n = n or tonumber(line:match("^Threads:%s*(%d+)"))
	end
	f:close()
	return n
end

local function append(name, line)
	fs.append(name, line .. "\n")
end

local function lines(name)
	local list = {}
	for line in (fs.read(name) or ""):gmatch("[^\n]+") do list[#list + 1] = line end
	return list
end

append("threads.txt", tostring(osThreads()))

-- What this boot meets from earlier boots, and its own thread's error.
dido.handlers.stale = function(from)
	append("stale.txt", "event from boot " .. tostring(from) .. " in boot " .. boot)
end
function dido.threaderror(thread, message)
	local kind, from = message:match("(%a+) error from boot (%d+)")
	if tonumber(from) ~= boot then
		append("stale.txt", message .. " in boot " .. boot)
	elseif kind == "own" then
		append("own.txt", tostring(boot))
	end
	-- The late thread's error may still find its own boot running on a busy
	-- machine: it belongs there, and is neither stale nor the own error.
end

local woken = dido.thread.getChannel("restart-woken")
local kept = dido.thread.getChannel("restart-kept")

-- Blocked for good unless the boot's end wakes them: a demand and a supply on
-- channels only this boot holds, and a demand on a named channel.
local waiter = [[
	local how, channel, boot = ...
	local ok, err = pcall(function()
		if how == "supply" then channel:supply("never taken") else channel:demand() end
	end)
	dido.thread.getChannel("restart-woken"):push(how .. " " .. boot .. " " .. tostring(ok) .. " " .. tostring(err))
]]
local blocked = {}
for _, case in ipairs({{"demand", dido.thread.newChannel()}, {"supply", dido.thread.newChannel()},
		{"named", dido.thread.getChannel("restart-nobody-pushes")}}) do
	local th = dido.thread.newThread(waiter)
	th:start(case[1], case[2], boot)
	blocked[#blocked + 1] = th
end

-- Fails after this boot has quit, while the next one runs.
local late = dido.thread.newThread([[
	local boot = ...
	require("dido.timer").sleep(0.8)
	error("late error from boot " .. boot)
]])
late:start(boot)

-- Fails at once: its error reaches this boot.
dido.thread.newThread("error(\"own error from boot \" .. (...))\n"):start(boot)

if boot == 1 then
	kept:push("kept from boot 1")
	-- Outlives the end of its boot holding the event module, then posts.
	dido.thread.newThread([[
		require("dido.event")
		require("dido.timer").sleep(2.5)
		dido.event.push("stale", 1)
		error("very late error from boot 1")
	]]):start()
end

local started = dido.timer.getTime()
function dido.update()
	if dido.timer.getTime() - started < 0.6 then return end
	if boot < BOOTS then
		dido.event.quit()
		return
	end

	local counts = lines("threads.txt")
	local first, last = tonumber(counts[3]), tonumber(counts[#counts])
	t.truthy(("OS threads do not pile up over restarts (boot 3: %d, boot %d: %d)"):format(first, boot, last),
		last <= first + 2)
	t.eq("nothing of an earlier boot arrived", lines("stale.txt"), {})
	local own = lines("own.txt")
	t.eq("each boot got its own thread's error", #own, boot)

	local byBoot = {}
	while woken:getCount() > 0 do
		local how, from, ok, err = woken:pop():match("^(%S+) (%d+) (%S+) (.*)$")
		byBoot[#byBoot + 1] = {how, tonumber(from), ok, err}
	end
	t.eq("every earlier boot's blocked waits gave up", #byBoot, 3 * (BOOTS - 1))
	for _, w in ipairs(byBoot) do
		if w[3] ~= "false" or not w[4]:find("The game restarted while this thread waited on a channel.", 1, true) then
			t.eq("a blocked wait ends with an error", w, "an error")
			break
		end
	end
	t.eq("a named channel keeps its messages over restarts", kept:pop(), "kept from boot 1")
	t.done()
end
