-- os.exit while the engine's own threads work: the AudioPool refilling every
-- stream, played fast so it is never idle for long, and the VideoWorker
-- decoding a clip that follows a Source (so it asks OpenAL for the time).
-- Both must be stopped before OpenAL's own exit handler tears it down.
local audio, video = dido.audio, dido.video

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

-- A moment for both workers to get busy. Nothing here waits on the pool's
-- lock, which the busy AudioPool holds most of the time.
local deadline = dido.timer.getTime() + 0.1
while dido.timer.getTime() < deadline do
	dido.timer.sleep(0.01)
end

if audio.getSourceCount() > 1 then print("exiting with sources playing") end
io.stdout:flush()
os.exit(0)
