-- Writes through links planted in the save folder are refused; reads through
-- them, and writes of ordinary names, go on as before. test.sh plants the
-- links and checks what lies outside afterwards.
local t = require("testing")
local fs = dido.filesystem

local FORBIDDEN = "(symlinks are forbidden)"

t.eq("read through a file link", fs.read("file-link"), "original\n")

t.cases("writes through a link", {
	{name = "write a linked file", f = function() return fs.write("file-link", "evil") end},
	{name = "append to a linked file", f = function() return fs.append("append-link", "evil") end},
	{name = "write into a linked folder", f = function() return fs.write("folder-link/new.txt", "evil") end},
	{name = "replace a file in a linked folder", f = function() return fs.write("folder-link/kept.txt", "evil") end},
	{name = "write below a nested link", f = function() return fs.write("real/nested-link/new.txt", "evil") end},
	{name = "leading slash", f = function() return fs.write("/folder-link/new.txt", "evil") end},
	{name = "doubled slashes", f = function() return fs.write("folder-link//new.txt", "evil") end},
	{name = "File opened for writing", f = function()
		local f = fs.newFile("folder-link/new.txt")
		return f:open("w")
	end},
	{name = "File opened for appending", f = function()
		local f = fs.newFile("file-link")
		return f:open("a")
	end},
}, function(c)
	local ok, err = c.f()
	return {ok, err and err:sub(-#FORBIDDEN)}, {nil, FORBIDDEN}
end)

t.eq("newFile in write mode through a link", {fs.newFile("folder-link/x.txt", "w")}, {nil, "Could not open file folder-link/x.txt " .. FORBIDDEN})

t.eq("no folder through a link", fs.createDirectory("folder-link/sub"), false)
t.eq("no folder below a nested link", fs.createDirectory("real/nested-link/sub"), false)
t.eq("no removal through a link", fs.remove("folder-link/kept.txt"), false)
t.eq("a nested link itself can be removed", fs.remove("real/nested-link"), true)
t.eq("the nested link is gone", fs.exists("real/nested-link"), false)
t.eq("a link itself can be removed", fs.remove("removable-link"), true)

t.eq("ordinary write", fs.write("real/ok.txt", "fine"), true)
t.eq("ordinary folder", fs.createDirectory("real/made"), true)

t.done()
