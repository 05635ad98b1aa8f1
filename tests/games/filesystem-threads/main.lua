-- dido.filesystem from several Lua threads at once: settings set and read
-- together, require against setRequirePath, and first writes into a fresh save
-- folder. Each race runs several rounds; every write must land in its folder.
local t = require("testing")
local fs = dido.filesystem

local function race(roles, out)
	local threads = {}
	for _, r in ipairs(roles) do
		local thread = dido.thread.newThread("racer.lua")
		thread:start(r[1], r[2], out, r[3])
		threads[#threads + 1] = thread
	end
	local reports = {}
	for i = 1, #threads do
		reports[i] = t.receive(out, 60) or "no report in time"
	end
	for _, thread in ipairs(threads) do
		thread:wait()
		if thread:getError() then reports[#reports + 1] = thread:getError() end
	end
	return reports
end

-- A folder to mount in both save folders the setters switch between.
for _, id in ipairs({"race_b", "race_a"}) do
	fs.setIdentity(id)
	fs.createDirectory("racedir")
	fs.write("racedir/inside.txt", id)
end

local expected = {
	source = fs.getSource(),
	base = fs.getSourceBaseDirectory(),
	cwd = fs.getWorkingDirectory(),
	appdata = fs.getAppdataDirectory(),
}

for round = 1, 5 do
	local out = dido.thread.newChannel()
	local reports = race({
		{"setter", 300}, {"setter", 300},
		{"reader", 200, expected}, {"reader", 200, expected}, {"reader", 200, expected},
	}, out)
	t.eq("settings race, round " .. round, reports, {"", "", "", "", ""})
end
t.eq("the require path is one of those set",
	({["?.lua;?/init.lua"] = true, ["lib/?.lua;missing/?.lua"] = true})[fs.getRequirePath()], true)
fs.setRequirePath("?.lua;?/init.lua")

-- Links switched on and off while other threads use paths: each use sees
-- the setting as it was before or after a switch, never half of one.
for round = 1, 3 do
	local reports = race({{"toggler", 20000}, {"lister", 400}, {"lister", 400}}, dido.thread.newChannel())
	t.eq("links switched while listing, round " .. round, reports, {"", "", ""})
end

local writers = 8
for round = 1, 10 do
	local id = "fresh" .. round
	fs.setIdentity(id)
	local roles, clean = {}, {}
	for w = 1, writers do
		roles[w] = {"writer", "w" .. w .. ".txt"}
		clean[w] = ""
	end
	t.eq("first writes, round " .. round, race(roles, dido.thread.newChannel()), clean)

	local save = fs.getAppdataDirectory() .. "/DIDO/" .. id
	local landed = {}
	for w = 1, writers do
		local name = "w" .. w .. ".txt"
		landed[w] = {fs.read(name), fs.getRealDirectory(name)}
		clean[w] = {name, save}
	end
	t.eq("every write landed in " .. id, landed, clean)
	local saved = 0
	for _, item in ipairs(fs.getDirectoryItems("")) do
		if fs.getRealDirectory(item) == save then saved = saved + 1 end
	end
	t.eq("and nothing else is there", saved, writers)
end

t.done()
