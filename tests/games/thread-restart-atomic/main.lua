-- A boot ends while its threads wait on channels, one of them inside a
-- performAtomic of a channel another waits on: the restart must wake both
-- whatever the order it meets the channels in, and the next boot must begin.
local t = require("testing")
local fs = dido.filesystem
local BOOTS = 4
local PAIRS = 6

local boot = (tonumber((fs.read("boots.txt"))) or 0) + 1
fs.write("boots.txt", tostring(boot))

-- Waits on its channel until the boot ends.
local waiter = [[
local ch = ...
local ok, err = pcall(ch.demand, ch)
dido.thread.getChannel("ended"):push("waiter: " .. tostring(err))
]]

-- Holds the first channel for as long as it waits on the second.
local holder = [[
local held, other, ready = ...
local ok, err = pcall(held.performAtomic, held, function()
	ready:push(true)
	other:demand()
end)
dido.thread.getChannel("ended"):push("holder: " .. tostring(err))
]]

local function waitFor(ch, count)
	local deadline = dido.timer.getTime() + 10
	while ch:getCount() < count and dido.timer.getTime() < deadline do
		dido.timer.sleep(0.001)
	end
	return ch:getCount()
end

local ended = dido.thread.getChannel("ended")

function dido.load()
	if boot == BOOTS then
		local texts, wrong = {}, 0
		while ended:getCount() > 0 do texts[#texts + 1] = ended:pop() end
		for _, text in ipairs(texts) do
			if not text:find("restarted while this thread waited", 1, true) then wrong = wrong + 1 end
		end
		t.eq("every boot before the last ended", boot, BOOTS)
		t.eq("each of their threads gave up", #texts, 2 * PAIRS * (BOOTS - 1))
		t.eq("because its boot ended", wrong, 0)
		t.done()
		return
	end

	local ready = dido.thread.newChannel()
	for i = 1, PAIRS do
		local held, other = dido.thread.newChannel(), dido.thread.newChannel()
		dido.thread.newThread(waiter):start(held)
		-- The waiter is waiting before the holder takes the channel.
		dido.timer.sleep(0.02)
		dido.thread.newThread(holder):start(held, other, ready)
		waitFor(ready, i)
	end
	dido.timer.sleep(0.02)
	dido.event.quit()
end
