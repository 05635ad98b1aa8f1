-- Heard through OpenAL's wave writer: a 0.25 s 440 Hz tone (amplitude 0.5)
-- at volume 0.5, a pause, then a looping 0.25 s stream for 1.5 s.
-- The test script reads the capture once the engine has closed it; it runs
-- the game again with no device, where nothing plays and the game still ends.
local t = require("testing")
local heard = os.getenv("DIDO_TEST_SILENT") ~= "1"

local tone = dido.audio.newSource("fixtures/tone-s16.wav", "static")
tone:setVolume(0.5)
t.eq("the tone plays", tone:play(), heard)
dido.timer.sleep(0.45)

local loop = dido.audio.newSource(dido.sound.newDecoder("fixtures/mono.ogg", 2048))
loop:setLooping(true)
t.eq("the loop plays", loop:play(), heard)
dido.timer.sleep(1.5)
t.eq("still playing after six loops", loop:isPlaying(), heard)
loop:stop()
dido.timer.sleep(0.1)

t.done()
