-- Holds the Sources it was started with across the game's restart, without
-- opening dido.audio, and drops them when the next cycle asks.
require("dido.timer")
local kept = {...}

local function receive(channel, seconds)
	local deadline = dido.timer.getTime() + seconds
	while channel:getCount() == 0 and dido.timer.getTime() < deadline do
		dido.timer.sleep(0.001)
	end
	return channel:pop()
end

dido.thread.getChannel("holding"):push(#kept)
receive(dido.thread.getChannel("drop"), 30)
kept = nil
collectgarbage()
collectgarbage()
dido.thread.getChannel("dropped"):push(true)
