-- A Lua thread keeps the filesystem module (and a File) alive while the game
-- restarts: the next boot must initialise it again and start a clean cycle.
local t = require("testing")
local fs = dido.filesystem

local boots = (tonumber((fs.read("boots.txt"))) or 0) + 1
fs.write("boots.txt", tostring(boots))

if boots == 1 then
	fs.write("kept.txt", "kept contents")
	fs.setRequirePath("elsewhere/?.lua")
	holder = dido.thread.newThread("holder.lua")
	holder:start()
	assert(t.receive(dido.thread.getChannel("ready"), 10) == "r", "the holder did not start")
	function dido.update()
		dido.event.quit()
	end
	return
end

local leaf = fs.getSource():match("[^/]+$")
t.eq("booted a second time", boots, 2)
t.eq("the source is set again", fs.getRealDirectory("main.lua"), fs.getSource())
t.eq("the identity is this cycle's", fs.getIdentity(), leaf)
t.eq("not fused", fs.isFused(), false)
t.eq("the require path starts over", fs.getRequirePath(), "?.lua;?/init.lua")
t.eq("saves are where they were", fs.read("kept.txt"), "kept contents")
t.eq("writes work", fs.write("after.txt", "after"), true)
t.eq("into this cycle's save directory", fs.getRealDirectory("after.txt"),
	fs.getAppdataDirectory() .. "/DIDO/" .. leaf)

dido.thread.getChannel("ask"):push("read")
t.eq("the File opened in the last cycle still reads", t.receive(dido.thread.getChannel("answer"), 10), "kept contents")
t.done()
