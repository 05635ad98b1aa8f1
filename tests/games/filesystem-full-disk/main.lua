-- Saving on a full disk (the save folder is a 256 KiB tmpfs): a replacement
-- that cannot be written whole leaves the old save as it was, and the game
-- is told; an append the disk takes only part of says so too, and leaves the
-- file as it was before it.
local t = require("testing")
local fs = dido.filesystem

local old = ("%-39s\n"):format("the old save"):rep(100)
local new = ("%-39s\n"):format("the new save, longer than the old"):rep(250)
local page = ("f"):rep(4096)

local function call(f, ...)
	return {f(...)}
end

-- What the save holds, named: failures stay readable.
local function saved()
	local text = fs.read("save.dat")
	return text == old and "old" or text == new and "new" or ("%d other bytes"):format(#text)
end

-- The game's own files are listed too; only what is new counts.
local source = {}
for _, name in ipairs(fs.getDirectoryItems("")) do
	source[name] = true
end

t.eq("the old save is written", {#old, fs.write("save.dat", old)}, {4000, true})

-- Fills the disk: page-sized appends until one fails leave no page free. Two
-- one-page files are kept to free a page later.
assert(fs.write("spare1.bin", page) and fs.write("spare2.bin", page))
assert(fs.write("log.txt", "hello\n"))
while fs.append("filler.bin", page) do end

-- A File that replaces the save: each case writes it its own way and reports
-- what its calls returned.
local function replace(buffer, flush)
	local f = assert(fs.newFile("save.dat", "w"))
	if buffer then
		f:setBuffer("full", 64 * 1024)
	end
	local results = {f:write(new)}
	if flush then
		results[#results + 1] = f:flush()
	end
	results[#results + 1] = f:close()
	return results
end

t.cases("a replacement on a full disk", {
	{name = "dido.filesystem.write", run = function() return call(fs.write, "save.dat", new) end,
		results = {nil, "Data could not be written."}},
	{name = "File:write", run = function() return replace(false) end, results = {false, false}},
	{name = "File:write, buffered", run = function() return replace(true) end, results = {true, false}},
	{name = "File:write, buffered and flushed", run = function() return replace(true, true) end,
		results = {true, false, false}},
}, function(c)
	local results = c.run()
	return {results, saved()}, {c.results, "old"}
end)

t.eq("a new file that does not fit", {call(fs.write, "other.dat", new), fs.exists("other.dat")},
	{{nil, "Data could not be written."}, false})
local items = {}
for _, name in ipairs(fs.getDirectoryItems("")) do
	if not source[name] then
		items[#items + 1] = name
	end
end
table.sort(items)
t.eq("the folder holds only what the game wrote", items, {"filler.bin", "log.txt", "save.dat", "spare1.bin", "spare2.bin"})

-- One page free, then two, three asked for: the append fails, whatever the
-- buffer, and the file keeps its length.
t.cases("an append the disk takes in part", {
	{name = "unbuffered", buffer = false, spare = "spare1.bin"},
	{name = "buffered", buffer = true, spare = "spare2.bin"},
}, function(c)
	assert(fs.remove(c.spare))
	local before = fs.getSize("filler.bin")
	local f = assert(fs.newFile("filler.bin", "a"))
	if c.buffer then
		f:setBuffer("full", 64 * 1024)
	end
	local wrote = f:write(page:rep(3))
	local flushed = f:flush()
	f:close()
	local kept = fs.getSize("filler.bin") - before
	return {wrote and flushed, kept}, {false, 0}
end)
t.eq("dido.filesystem.append on a full disk", {call(fs.append, "log.txt", ("l"):rep(50000)), (fs.read("log.txt"))},
	{{nil, "Data could not be written."}, "hello\n"})

-- With room again, both ways replace the save.
assert(fs.remove("filler.bin"))
t.eq("with room, write replaces the save", {fs.write("save.dat", new), saved()}, {true, "new"})
local f = fs.newFile("save.dat", "w")
f:setBuffer("full", 1024)
t.eq("and so does a File", {f:write(old), f:close(), saved()}, {true, true, "old"})

t.done()
