-- An unpacked game folder: its code, its assets, and saves in DIDO/<folder name>.
local t = require("testing")
local fs = dido.filesystem

local mod = require("lib.mod")
t.eq("require finds lib/mod.lua in the game", mod.name, "mod")
t.eq("a required module's chunk name", mod.source, "@lib/mod.lua")

local lines = {}
for line in fs.lines("assets/level.txt") do
	lines[#lines + 1] = line
end
t.eq("lines of an asset", lines, {"first line", "second line", "", "last line"})

local leaf = fs.getSource():match("[^/]+$")
local appdata = os.getenv("DIDO_APP_HOME") .. "/Library/Application Support"
local save = appdata .. "/DIDO/" .. leaf

t.eq("not fused", fs.isFused(), false)
t.eq("identity is the folder's name", fs.getIdentity(), leaf)
t.eq("application data folder", fs.getAppdataDirectory(), appdata)
t.eq("save directory", fs.getSaveDirectory(), save)
t.eq("main.lua comes from the game folder", fs.getRealDirectory("main.lua"), fs.getSource())
t.eq("nothing saved yet", fs.exists("save.txt"), false)

t.eq("write a save", fs.write("save.txt", "score=42\n"), true)
t.eq("append to it", fs.append("save.txt", "level=3\n"), true)
t.eq("the save lands in the save directory", fs.getRealDirectory("save.txt"), save)
t.eq("read it back", {fs.read("save.txt")}, {"score=42\nlevel=3\n", 17})

local f = assert(io.open(save .. "/save.txt", "rb"))
t.eq("the same bytes on disk", f:read("*a"), "score=42\nlevel=3\n")
f:close()

t.done()
