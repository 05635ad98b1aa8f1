-- Archives from tools/make_hostile_archives.py, put in the save folder by
-- test.sh: dido.filesystem.mount refuses the hostile ones and those in other
-- formats (false and the reason), links permitted or not, and mounts the
-- fair ones.
local t = require("testing")
local fs = dido.filesystem

local cases = {}
for line in fs.lines("archives.txt") do
	local name, want = line:match("^(.-)\t(.*)$")
	cases[#cases + 1] = {name = name, ok = want == "ok", want = want}
end
t.truthy("the archives are listed", #cases > 0)

-- What a fair archive shows once mounted.
local contents = {
	["game.dido"] = {["m/assets/first.png"] = "png 0 0 0", ["m/assets/world9/stage49/tile39.png"] = "png 9 49 39"},
	["game-stub.dido"] = {["m/assets/first.png"] = "png 0 0 0"},
	["limits.dido"] = {["m/" .. ("d/"):rep(64) .. "deepest.txt"] = "deepest\n"},
	["zip64.dido"] = {["m/f69/e69999"] = ""},
	["zip64-stub.dido"] = {["m/f69/e69999"] = ""},
	["folder-entry-after.dido"] = {["m/a/b.txt"] = "", ["m/A"] = false},
}

for _, links in ipairs({true, false}) do
	fs.setSymlinksEnabled(links)
	t.cases("mount, links " .. (links and "on" or "off"), cases, function(c)
		local mounted, why = fs.mount(c.name, "m")
		local got = {mounted = mounted, why = why}
		if got.mounted then
			if links then
				got.main = fs.read("m/main.lua")
				for path, text in pairs(contents[c.name] or {}) do
					got[path] = text and fs.read(path) == text or fs.isDirectory(path)
				end
			end
			got.unmounted = fs.unmount(c.name)
		end
		-- A refused archive reads as never mounted, and leaves nothing behind.
		got.exists = fs.exists("m/main.lua")
		if not c.ok then
			return got, {mounted = false, exists = false,
				why = ("Could not mount %s/%s: %s"):format(fs.getSaveDirectory(), c.name, c.want)}
		end
		local want = {mounted = true, unmounted = true, exists = false}
		if links then
			want.main = ("print('%s')\n"):format(c.name)
			for path in pairs(contents[c.name] or {}) do
				want[path] = true
			end
		end
		return got, want
	end)
end

t.done()
