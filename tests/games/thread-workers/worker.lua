-- Takes jobs from a named channel until told to stop; the "fail" mode raises.
local mode, id = ...

if mode == "fail" then
	error("worker " .. id .. " was told to fail")
end

local jobs = dido.thread.getChannel("jobs")
local results = dido.thread.getChannel("results")

-- Returns only once the main thread has taken it.
results:supply({hello = id, jit = jit.status()})

while true do
	local job = jobs:demand()
	if job == "stop" then break end
	results:push({job = job, worker = id})
end

results:push({bye = id})
