-- A supply that a restart cuts short raises an error, and then the value is
-- not in the channel: the next boot never pops it, and a thread that retries
-- after the error does not deliver it twice. Several suppliers on one named
-- channel are cut at once, with a message pushed before and after theirs that
-- must stay.
local t = require("testing")
local fs = dido.filesystem

local boot = (tonumber((fs.read("boots.txt"))) or 0) + 1
fs.write("boots.txt", tostring(boot))

local cut = dido.thread.getChannel("supply-cut")
local results = dido.thread.getChannel("supply-results")
local SUPPLIERS = 4

local supplier = [[
	local i, retry = ...
	local ch = dido.thread.getChannel("supply-cut")
	local ok, err = pcall(ch.supply, ch, "supplied " .. i)
	local again
	if retry then
		-- Waits for good too: the boot is over, so it gives up at once.
		again = {pcall(ch.supply, ch, "supplied " .. i)}
	end
	dido.thread.getChannel("supply-results"):push({ok = ok, err = tostring(err),
		again = again and again[1], againerr = again and tostring(again[2])})
]]

local function waitFor(cond)
	local deadline = dido.timer.getTime() + 10
	while not cond() and dido.timer.getTime() < deadline do dido.timer.sleep(0.001) end
end

if boot == 1 then
	cut:clear()
	results:clear()
	cut:push("before")
	for i = 1, SUPPLIERS do
		dido.thread.newThread(supplier):start(i, i % 2 == 0)
		local n = i + 1
		waitFor(function() return cut:getCount() >= n end)
	end
	cut:push("after")
	function dido.update()
		dido.event.quit()
	end
	return
end

function dido.load()
	waitFor(function() return results:getCount() >= SUPPLIERS end)
	local list = {}
	while results:getCount() > 0 do list[#list + 1] = results:pop() end
	t.eq("every supplier came back", #list, SUPPLIERS)
	local restarted = "The game restarted while this thread waited on a channel."
	for _, r in ipairs(list) do
		t.eq("a cut supply fails", r.ok, false)
		t.truthy("because the game restarted: " .. r.err, r.err:find(restarted, 1, true))
		if r.again ~= nil then
			t.eq("a retried supply fails too", r.again, false)
			t.truthy("for the same reason: " .. r.againerr, r.againerr:find(restarted, 1, true))
		end
	end
	local left = {}
	while cut:getCount() > 0 do left[#left + 1] = cut:pop() end
	t.eq("only the pushed messages are left, in order", left, {"before", "after"})
	t.done()
end
