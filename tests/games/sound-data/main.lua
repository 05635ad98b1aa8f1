-- SoundData as a game meets it: silence of a given size, samples written and
-- read back, errors for bad sizes and positions, and decoded files.
local t = require("testing")

local sd = dido.sound.newSoundData(4)
t.eq("4 frames of 16-bit stereo at 44100 Hz", {sd:getSampleCount(), sd:getChannels(), sd:getBitDepth(), sd:getSampleRate(), sd:getSize()}, {4, 2, 16, 44100, 16})
t.eq("silence", sd:getString(), string.rep("\0", 16))
t.near("duration", sd:getDuration(), 4 / 44100, 1e-9)
t.eq("a Data", {sd:type(), sd:typeOf("Data"), sd:typeOf("SoundData")}, {"SoundData", true, true})
t.eq("native methods stay in place", debug.getinfo(sd.getSample).what, "C")

local u8 = dido.sound.newSoundData(10, 44100, 8, 1)
t.eq("8-bit silence is 128", u8:getString(), string.rep("\128", 10))
t.eq("8-bit silence reads 0", u8:getSample(0), 0)
t.eq("numbers are truncated", {dido.sound.newSoundData(4.9, 22050.7, 8.2, 1.9):getSampleCount(), dido.sound.newSoundData("3", 8000, 8, 1):getSize()}, {4, 3})

local function err(f, ...)
	local ok, e = pcall(f, ...)
	return not ok and tostring(e):gsub("^.-:%d+: ", "") or "no error"
end

t.cases("sizes refused", {
	{args = {0}, message = "Invalid sample count: 0"},
	{args = {-5}, message = "Invalid sample count: -5"},
	{args = {10, 0}, message = "Invalid sample rate: 0"},
	{args = {10, 44100, 24}, message = "Invalid bit depth: 24"},
	{args = {10, 44100, 16, 0}, message = "Invalid channel count: 0"},
	{name = "sample count checked first", args = {0, 0, 24, 0}, message = "Invalid sample count: 0"},
	{name = "values past an int are refused", args = {1e300, -1e300}, message = "Invalid sample count: 1e+300"},
	{name = "a rate past an int", args = {10, -1e300}, message = "Invalid sample rate: -1e+300"},
	{name = "impossible size", args = {2 ^ 31 - 1, 44100, 16, 2 ^ 31 - 1}, message = "Invalid sample count: 2147483647 for 2147483647 channels"},
	-- A sample's index runs across the channels and is an int.
	{name = "more samples than an index reaches", args = {2 ^ 31 - 1}, message = "Invalid sample count: 2147483647 for 2 channels"},
	{name = "just past the index", args = {2 ^ 30, 44100, 8, 2}, message = "Invalid sample count: 1073741824 for 2 channels"},
}, function(c)
	return err(dido.sound.newSoundData, unpack(c.args, 1, 4)), c.message
end)

-- Written values and the bytes they store; values past +-1 are clamped.
local function stored(bits, value)
	local s = dido.sound.newSoundData(1, 8000, bits, 1)
	s:setSample(0, value)
	return {s:getString():byte(1, -1)}, s:getSample(0)
end
t.cases("setSample", {
	{bits = 16, value = 1, bytes = {0xFF, 0x7F}, back = 1},
	{bits = 16, value = -1, bytes = {0x01, 0x80}, back = -1},
	{bits = 16, value = 0.5, bytes = {0xFF, 0x3F}, back = 16383 / 32767},
	{bits = 16, value = 2, bytes = {0xFF, 0x7F}, back = 1},
	{bits = 16, value = -1e30, bytes = {0x01, 0x80}, back = -1},
	{bits = 16, value = 0 / 0, bytes = {0, 0}, back = 0},
	{bits = 8, value = 1, bytes = {255}, back = 1},
	{bits = 8, value = -1, bytes = {1}, back = -1},
	{bits = 8, value = 0.5, bytes = {191}, back = 63 / 127},
	{bits = 8, value = 7, bytes = {255}, back = 1},
	{bits = 8, value = -7, bytes = {1}, back = -1},
}, function(c)
	local bytes, back = stored(c.bits, c.value)
	return {bytes, math.abs(back - c.back) < 1e-6}, {c.bytes, true}
end)

-- Positions count interleaved samples: 8 of them in 4 stereo frames.
t.eq("last position", {pcall(sd.setSample, sd, 7, 0.25)}, {true})
t.near("interleaved position", sd:getSample(7), 8191 / 32767, 1e-9)
t.eq("position truncated", sd:getSample(7.9), sd:getSample(7))
t.cases("positions refused", {
	{call = "getSample", args = {-1}, message = "Attempt to get out-of-range sample!"},
	{call = "getSample", args = {8}, message = "Attempt to get out-of-range sample!"},
	{call = "getSample", args = {1e12}, message = "Attempt to get out-of-range sample!"},
	{call = "setSample", args = {-1, 0}, message = "Attempt to set out-of-range sample!"},
	{call = "setSample", args = {8, 0}, message = "Attempt to set out-of-range sample!"},
	{call = "getSample", args = {"x"}, message = "(number expected, got string)"},
	{call = "setSample", args = {0}, message = "(number expected, got no value)"},
}, function(c)
	return err(sd[c.call], sd, unpack(c.args)):sub(-#c.message), c.message
end)

-- Decoded files: drained whole, grown past the first block and trimmed to the sound.
local long = dido.sound.newSoundData("fixtures/long.ogg")
local raw = dido.filesystem.read("fixtures/long.ogg.raw")
t.eq("a long file drains exactly", {long:getSize(), long:getString() == raw}, {#raw, true})
t.eq("trimmed to the sound", long:getSize(), 4 * 44100 * 4)

local decoder = dido.sound.newDecoder("fixtures/tone.ogg")
local first = dido.sound.newSoundData(decoder)
t.eq("from a Decoder", first:getString() == dido.filesystem.read("fixtures/tone.ogg.raw"), true)
local again = dido.sound.newSoundData(decoder)
t.eq("a drained decoder gives empty data", {again:getSize(), again:getSampleCount(), again:getChannels()}, {0, 0, 2})
t.eq("the decoder is only borrowed", decoder:getChannels(), 2)

t.done()
