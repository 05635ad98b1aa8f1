-- Holds the filesystem module and an open File across the game's restart.
require("dido.filesystem")
local file = dido.filesystem.newFile("kept.txt", "r")
dido.thread.getChannel("ready"):push(file:getMode())
local request = dido.thread.getChannel("ask"):demand(30)
if request then
	dido.thread.getChannel("answer"):push((file:read()))
end
file:close()
