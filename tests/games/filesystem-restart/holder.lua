-- Holds the filesystem module and an open File across the game's restart.
require("dido.filesystem")
require("dido.timer")

-- The game changed the require path, so testing.lua's helper is out of reach.
local function receive(channel, seconds)
	local deadline = dido.timer.getTime() + seconds
	while channel:getCount() == 0 and dido.timer.getTime() < deadline do
		dido.timer.sleep(0.001)
	end
	return channel:pop()
end

local file = dido.filesystem.newFile("kept.txt", "r")
dido.thread.getChannel("ready"):push(file:getMode())
local request = receive(dido.thread.getChannel("ask"), 30)
if request then
	dido.thread.getChannel("answer"):push((file:read()))
end
file:close()
