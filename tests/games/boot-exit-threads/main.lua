-- os.exit while Lua threads work with what the engine keeps for the whole
-- process: the math module and its generator, the compressors, the physics
-- wrappers' pointer memo, the filesystem's directories, named channels. The
-- threads run on while the process ends, so none of it may be torn down
-- under them. test.sh runs it several times: each run must exit with 0.
local work = [[
local kind, ready = ...
require("dido.math")
require("dido.physics")
require("dido.sound")
local text = string.rep("dido", 1024)
local jobs = {
	-- The module's own generator is for one thread at a time: only this one.
	math = function()
		dido.math.random()
		dido.math.randomNormal()
		dido.math.newRandomGenerator(7):random()
		dido.math.triangulate(0, 0, 10, 0, 10, 10, 0, 10)
		dido.math.compress(text)
	end,
	compress = function()
		local packed = dido.math.compress(text, "zlib")
		assert(dido.math.decompress(packed) == text)
		dido.math.decompress(dido.math.compress(text, "lz4"))
	end,
	physics = function()
		local world = dido.physics.newWorld(0, 10)
		local body = dido.physics.newBody(world, 0, 0, "dynamic")
		dido.physics.newFixture(body, dido.physics.newCircleShape(1))
		world:update(1 / 60)
		world:destroy()
	end,
	filesystem = function()
		assert(#dido.filesystem.getUserDirectory() > 0)
		assert(dido.filesystem.read("main.lua"))
		dido.filesystem.newFileData(text, "text.txt")
	end,
	channels = function()
		local c = dido.thread.getChannel("exit-" .. kind)
		c:push(text)
		c:pop()
	end,
}
local job = jobs[kind]
job()
ready:push(kind)
while true do
	job()
	-- What each pass made is dropped, so collections run during the exit too.
	collectgarbage("step")
end
]]

local ready = dido.thread.newChannel()
local kinds = {"math", "compress", "physics", "filesystem", "channels"}
local threads = {}
for i, kind in ipairs(kinds) do
	threads[i] = dido.thread.newThread(work)
	threads[i]:start(kind, ready)
end

-- Every thread has done its work once (a generous guard for a loaded machine).
local working = 0
local deadline = dido.timer.getTime() + 30
while working < #kinds and dido.timer.getTime() < deadline do
	if ready:pop() then working = working + 1 else dido.timer.sleep(0.005) end
	for _, t in ipairs(threads) do
		if t:getError() then print("thread error: " .. t:getError()) end
	end
end

print(("exiting with %d threads working"):format(working))
io.stdout:flush()
os.exit(0)
