-- The game as a fused archive in the bundle: code, assets and a large text
-- read from the archive, saves in Application Support/<identity>.
local t = require("testing")
local fs = dido.filesystem

local source = fs.getSource()
t.truthy("the source is the bundle's archive", source:find("/my%.game%.dido$"))
t.eq("fused", fs.isFused(), true)
t.eq("identity from the archive's name", fs.getIdentity(), "my_game")

local appdata = os.getenv("DIDO_APP_HOME") .. "/Library/Application Support"
t.eq("save directory", fs.getSaveDirectory(), appdata .. "/my_game")
t.eq("main.lua comes from the archive", fs.getRealDirectory("main.lua"), source)

local mod = require("lib.mod")
t.eq("require finds lib/mod.lua in the archive", mod.name, "mod")
t.eq("a required module's chunk name", mod.source, "@lib/mod.lua")

local lines = {}
for line in fs.lines("assets/level.txt") do
	lines[#lines + 1] = line
end
t.eq("lines of an asset", lines, {"first line", "second line", "", "last line"})

-- big.txt: line i reads "line <i> <padding>", 60000 lines. A reader that seeks
-- back on every line inflates a deflated entry again each time and never ends.
local function expected(i)
	return ("line %d %s"):format(i, ("x"):rep(i % 50))
end

local started = os.clock()
local count, bad = 0, 0
for line in fs.lines("assets/big.txt") do
	count = count + 1
	if line ~= expected(count) then bad = bad + 1 end
end
t.eq("dido.filesystem.lines over big.txt", {count, bad}, {60000, 0})

local file = fs.newFile("assets/big.txt", "r")
file:seek(10)
count, bad = 0, 0
local moved = false
for line in file:lines() do
	count = count + 1
	if line ~= expected(count) then bad = bad + 1 end
	if file:tell() ~= 10 then moved = true end
end
t.eq("File:lines over big.txt", {count, bad}, {60000, 0})
t.eq("File:lines leaves the file where it was", {moved, file:tell(), file:getMode()}, {false, 10, "r"})
file:close()

local elapsed = os.clock() - started
t.truthy(("reading the lines stays linear (%.2f s)"):format(elapsed), elapsed < 30)

t.eq("write a save", fs.write("save.txt", "fused save\n"), true)
t.eq("the save lands in the save directory", fs.getRealDirectory("save.txt"), appdata .. "/my_game")

t.done()
