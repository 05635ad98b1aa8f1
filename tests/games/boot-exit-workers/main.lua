-- os.exit while the engine's own threads work: the AudioPool refilling every
-- stream, played fast so it is never idle for long, and the VideoWorker
-- decoding a clip that follows a Source (so it asks OpenAL for the time).
-- Both must be stopped before OpenAL's own exit handler tears it down, and
-- Lua threads that keep calling OpenAL through Sources and the listener
-- must be kept out of it.
local audio, video = dido.audio, dido.video

local player = [[
local ready = ...
require("dido.audio")
require("dido.sound")
local s = dido.audio.newSource("fixtures/tone-s16.wav", "static")
s:setLooping(true)
s:play()
ready:push(true)
-- Calls whose effect OpenAL hands to its mixer without a lock are left
-- out: ThreadSanitizer cannot see that library's own synchronisation.
while true do
	s:tell()
	s:isPlaying()
	dido.audio.getVolume()
	dido.audio.getPosition()
	local t = dido.audio.newSource("fixtures/tone-s16.wav", "static")
	t:play()
	t:stop()
end
]]
local ready = dido.thread.newChannel()
local players = {}
for i = 1, 2 do
	players[i] = dido.thread.newThread(player)
	players[i]:start(ready)
end

-- The clip follows a Source of its own, at the normal pace.
local timing = audio.newSource("fixtures/long.ogg")
timing:setLooping(true)
local clip = video.newVideoStream("fixtures/av.ogv")
clip:setSync(timing)
clip:play()

local sources = {}
for _ = 1, 63 do
	local s = audio.newSource("fixtures/long.ogg")
	s:setLooping(true)
	s:setPitch(8)
	if not s:play() then break end
	sources[#sources + 1] = s
end

-- Both players under way (a generous guard for a loaded machine).
local started = 0
for _ = 1, #players do
	if require("testing").receive(ready, 30) then started = started + 1 end
end

-- A moment for both workers to get busy. Nothing here waits on the pool's
-- lock, which the busy AudioPool holds most of the time.
local deadline = dido.timer.getTime() + 0.1
while dido.timer.getTime() < deadline do
	dido.timer.sleep(0.01)
end

if started == #players and audio.getSourceCount() > 1 then print("exiting with sources playing") end
io.stdout:flush()
os.exit(0)
