-- A damaged Vorbis file whose pages disagree with each other: after a seek,
-- vorbisfile's stream state no longer adds up, and decoding on from there
-- corrupted memory. The stream now ends there instead, and the game goes on.
local t = require("testing")

local src
local frames = 0

function dido.load()
	-- From its start, without a seek, its broken packets decode to nothing.
	t.eq("a SoundData of the whole file", (pcall(dido.sound.newSoundData, "damaged-seek.ogg")), true)

	src = dido.audio.newSource("damaged-seek.ogg", "stream")
	t.truthy("the stream plays", src:play())
	src:seek(0.01)
end

function dido.update()
	frames = frames + 1
	-- Seek again and again while the pool decodes.
	if frames % 5 == 0 then
		src:seek(0.01)
		src:play()
	end
	if frames == 100 then
		t.truthy("seeking and playing the damaged stream harms nothing", true)
		t.done()
	end
end
