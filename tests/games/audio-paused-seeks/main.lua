-- A paused stream moved (a seek, a rewind) stays paused where it was put:
-- none of it plays, so its place is exactly the one asked for, every time.
-- Each move queues the stream again; playing it between would let the mixer
-- take a moment of it now and then, so it is tried a few thousand times,
-- waking as the mixer does.
local t = require("testing")
local audio = dido.audio

local s = audio.newSource("fixtures/long.ogg", "stream")
s:play()
s:pause()
local moved, lost = 0, 0
for _ = 1, 4000 do
	dido.timer.sleep(0.001)
	s:seek(0.5)
	if math.abs(s:tell() - 0.5) >= 0.001 then moved = moved + 1 end
	s:rewind()
	if s:tell() >= 0.001 then moved = moved + 1 end
	if not s:isPaused() or s:isPlaying() then lost = lost + 1 end
end
t.eq("moved while paused, and not played: of 8,000 moves", moved, 0)
t.eq("still paused after each", lost, 0)
s:play()
t.eq("play goes on from its start", {s:isPlaying(), s:isPaused()}, {true, false})
dido.timer.sleep(0.05)
t.truthy("and it plays", s:tell() > 0)
s:stop()
t.done()
