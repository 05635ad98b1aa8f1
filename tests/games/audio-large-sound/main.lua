-- A static Source keeps its whole sound in one OpenAL buffer, whose size is an
-- int. Sound data past that is refused with an error, not cut to a negative
-- size that left a Source with a negative duration playing nothing in a slot.
local t = require("testing")
local audio, sound = dido.audio, dido.sound

-- One 16-bit mono sample past what an int counts in bytes.
local ok, big = pcall(sound.newSoundData, 2 ^ 30 + 1, 44100, 16, 1)
if not ok and tostring(big):find("Not enough memory.", 1, true) then
	-- This machine cannot hold the fixture just now: nothing to check.
	print("skipped: " .. tostring(big))
	t.truthy("skipped for lack of memory", true)
	t.done()
end
t.eq("the sound data holds every byte", big:getSize(), 2 ^ 31 + 2)
t.errors("a static Source of it is refused", function() return audio.newSource(big) end,
	"Sound data of 2147483650 bytes is too large for a static Source (at most 2147483647 bytes).", true)
t.eq("no slot is taken", audio.getSourceCount(), 0)
big = nil
collectgarbage()
collectgarbage()

-- The ordinary path beside it still plays.
local small = audio.newSource(sound.newSoundData(4410, 44100, 16, 1))
t.eq("a small one plays", {small:getDuration(), small:play(), small:isPlaying()}, {0.1, true, true})
small:stop()
t.done()
