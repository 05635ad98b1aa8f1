-- One racing thread: sets or reads the filesystem's settings, or makes a
-- first write, and reports what it saw on its channel.
local role, count, out, expected = ...
local fs = dido.filesystem

local wrong = {}
local function check(what, ok)
	if not ok and #wrong < 5 then wrong[#wrong + 1] = what end
end

if role == "setter" then
	for i = 1, count do
		local ok = pcall(fs.setIdentity, i % 2 == 0 and "race_a" or "race_b", i % 3 == 0)
		check("setIdentity", ok)
		fs.setRequirePath(i % 2 == 0 and "?.lua;?/init.lua" or "lib/?.lua;missing/?.lua;")
		fs.setFused(false)
		fs.setSymlinksEnabled(true)
		fs.mount("racedir", "mounted", i % 2 == 0)
		fs.unmount("racedir")
	end
elseif role == "reader" then
	local saves = {[expected.appdata .. "/DIDO/race_a"] = true, [expected.appdata .. "/DIDO/race_b"] = true}
	local paths = {["?.lua;?/init.lua"] = true, ["lib/?.lua;missing/?.lua"] = true}
	for _ = 1, count do
		local id = fs.getIdentity()
		check("identity " .. id, id == "race_a" or id == "race_b")
		check("save directory " .. fs.getSaveDirectory(), saves[fs.getSaveDirectory()])
		check("require path " .. fs.getRequirePath(), paths[fs.getRequirePath()])
		check("source", fs.getSource() == expected.source)
		check("source base", fs.getSourceBaseDirectory() == expected.base)
		check("working directory", fs.getWorkingDirectory() == expected.cwd)
		check("appdata", fs.getAppdataDirectory() == expected.appdata)
		check("fused", fs.isFused() == false)
		check("symlinks", fs.areSymlinksEnabled() == true)
		check("real directory", fs.getRealDirectory("racer.lua") == expected.source)
		check("contents", fs.read("racemod.lua") == 'return "top"\n')
		package.loaded.racemod = nil
		local ok, mod = pcall(require, "racemod")
		check("require " .. tostring(mod), ok and (mod == "top" or mod == "lib"))
		fs.exists("mounted/inside.txt")
		fs.getDirectoryItems("")
	end
elseif role == "toggler" then
	for i = 1, count do
		fs.setSymlinksEnabled(i % 2 == 0)
	end
	fs.setSymlinksEnabled(true)
elseif role == "lister" then
	-- Every use of a path while links are switched on and off.
	for _ = 1, count do
		check("listing", #fs.getDirectoryItems("") > 0)
		check("exists", fs.exists("racer.lua"))
		check("is a file", fs.isFile("racer.lua") and fs.isDirectory("racedir"))
		fs.isSymlink("racer.lua")
		check("modified", fs.getLastModified("racer.lua") > 0)
		check("size", fs.getSize("racemod.lua") == 13)
		check("contents", fs.read("racemod.lua") == 'return "top"\n')
		check("real directory", fs.getRealDirectory("racer.lua") ~= nil)
		local f = fs.newFile("racemod.lua", "r")
		check("a File's read", f:read() == 'return "top"\n')
		f:close()
	end
elseif role == "writer" then
	local ok, err = fs.write(count, count)
	check("write " .. tostring(err), ok == true)
end

out:push(table.concat(wrong, "; "))
