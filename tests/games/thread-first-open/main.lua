-- Lua threads that open modules the main thread never loaded, all at the same
-- moment: one thread makes each module and the others share it. A round's
-- threads close their states while the next round opens, so a module that
-- goes with the last of them is made anew beside its going.
local t = require("testing")

local THREADS, ROUNDS = 8, 25
local ready, go, out = dido.thread.newChannel(), dido.thread.newChannel(), dido.thread.newChannel()

local failures, oks = {}, 0
local function collect(round, threads)
	for i, thread in ipairs(threads) do
		thread:wait()
		if thread:getError() then
			failures[#failures + 1] = ("round %d thread %d: %s"):format(round, i, thread:getError())
		end
	end
end

local previous
for round = 1, ROUNDS do
	local threads = {}
	for i = 1, THREADS do
		threads[i] = dido.thread.newThread("opener.lua")
		threads[i]:start(i, ready, go, out)
	end
	-- Every thread waits at the start line, then all are let go at once.
	for _ = 1, THREADS do
		assert(t.receive(ready, 120), "a thread never got ready")
	end
	for _ = 1, THREADS do
		go:push(true)
	end
	if previous then
		collect(round - 1, previous)
	end
	for _ = 1, THREADS do
		local answer = t.receive(out, 120)
		if answer == "ok" then
			oks = oks + 1
		else
			failures[#failures + 1] = ("round %d: %s"):format(round, tostring(answer))
		end
	end
	previous = threads
end
collect(ROUNDS, previous)

-- A relay: each runner lets the next one go as its state closes, so the next
-- opens the modules while this one lets go of what it alone held.
local RELAYS = 60
local runners, starts = {}, {}
for i = 1, RELAYS + 1 do
	starts[i] = dido.thread.newChannel()
end
for i = 1, RELAYS do
	runners[i] = dido.thread.newThread("opener.lua")
	runners[i]:start(i, ready, starts[i], out, starts[i + 1])
	assert(t.receive(ready, 120), "a runner never got ready")
end
starts[1]:push(true)
for i = 1, RELAYS do
	local answer = t.receive(out, 120)
	if answer == "ok" then
		oks = oks + 1
	else
		failures[#failures + 1] = ("relay %d: %s"):format(i, tostring(answer))
	end
end
collect(0, runners)

t.eq("every thread opened and used every module", oks, THREADS * ROUNDS + RELAYS)
t.eq("no thread failed", failures[1] and ("%d failures, the first: %s"):format(#failures, failures[1]), nil)
t.eq("the main thread still has none of them", {dido.font, dido.image, dido.math, dido.sound, dido.physics}, {})
t.done()
