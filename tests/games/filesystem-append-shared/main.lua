-- Appends to one file from several handles: each write lands at the end of
-- the file as it is then, and a write that fails (the save folder is a
-- 256 KiB tmpfs the game fills) leaves the file as it was before that write:
-- what others wrote and were told was written stays.
local t = require("testing")
local fs = dido.filesystem

local page = ("f"):rep(4096)
local big = ("x"):rep(64 * 1024)

t.cases("with room, handles append after each other", {
	{name = "a File and dido.filesystem.append", run = function()
		local a = assert(fs.newFile("shared.txt", "a"))
		a:write("A1 ")
		fs.append("shared.txt", "B1 ")
		a:write("A2")
		a:close()
	end},
	{name = "two Files", run = function()
		local a = assert(fs.newFile("shared.txt", "a"))
		local b = assert(fs.newFile("shared.txt", "a"))
		a:write("A1 ")
		b:write("B1 ")
		a:write("A2")
		a:close()
		b:close()
	end},
	{name = "a File moved to its start", run = function()
		local a = assert(fs.newFile("shared.txt", "a"))
		a:write("A1 B1 ")
		a:seek(0)
		a:write("A2")
		a:close()
	end},
}, function(c)
	fs.remove("shared.txt")
	c.run()
	return fs.read("shared.txt"), "A1 B1 A2"
end)

-- Each case's file has a page of its own before the disk fills, so its
-- short lines fit and a 64 KiB write does not.
local start = "start\n"
local names = {"c1.txt", "c2.txt", "c3.txt", "c4.txt"}
for _, name in ipairs(names) do
	assert(fs.write(name, start))
end
assert(fs.write("ten.bin", ("t"):rep(10000)))
while fs.append("filler.bin", page) do end

t.cases("on a full disk, a failed write keeps what others appended", {
	{name = "a File and dido.filesystem.append", run = function()
		local a = assert(fs.newFile("c1.txt", "a"))
		local r = {a:write("A1\n"), fs.append("c1.txt", "B-important\n"), a:write(big)}
		a:close()
		return r, {true, true, false}, start .. "A1\nB-important\n"
	end},
	{name = "two Files", run = function()
		local a = assert(fs.newFile("c2.txt", "a"))
		local b = assert(fs.newFile("c2.txt", "a"))
		local r = {a:write("A1\n"), b:write("B1\n"), b:write("B2\n"), a:write(big), b:write("B3\n")}
		a:close()
		b:close()
		return r, {true, true, true, false, true}, start .. "A1\nB1\nB2\nB3\n"
	end},
	{name = "a buffered File whose flush fails", run = function()
		local a = assert(fs.newFile("c3.txt", "a"))
		a:setBuffer("full", 128 * 1024)
		local r = {a:write("A1\n"), a:flush(), fs.append("c3.txt", "B-important\n"), a:write(big), a:flush()}
		a:close()
		return r, {true, true, true, true, false}, start .. "A1\nB-important\n"
	end},
	{name = "a File moved to its start", run = function()
		local a = assert(fs.newFile("ten.bin", "a"))
		local r = {a:seek(0), a:write(big)}
		a:close()
		return r, {true, false}, ("t"):rep(10000)
	end},
}, function(c)
	local results, expected, content = c.run()
	local name = c.name == "a File moved to its start" and "ten.bin"
		or names[({["a File and dido.filesystem.append"] = 1, ["two Files"] = 2, ["a buffered File whose flush fails"] = 3})[c.name]]
	return {results, (fs.read(name))}, {expected, content}
end)

t.eq("a failed append to a new file leaves no file",
	{select(2, fs.append("new.txt", big)), fs.exists("new.txt")}, {"Data could not be written.", false})

t.done()
