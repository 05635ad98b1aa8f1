-- Sound files through dido.sound: every format decodes to its rate, channels,
-- bit depth, length and tone; Vorbis equals oggdec's own decode; broken
-- files give their messages.
local t = require("testing")

local function path(name) return "fixtures/" .. name end

-- The peak and, from zero crossings, the frequency of one channel.
local function analyse(sd, channel)
	local channels, frames = sd:getChannels(), sd:getSampleCount()
	local peak, crossings, last = 0, 0, 0
	for f = 0, frames - 1 do
		local v = sd:getSample(f * channels + channel)
		peak = math.max(peak, math.abs(v))
		if (v >= 0) ~= (last >= 0) then crossings = crossings + 1 end
		last = v
	end
	return peak, crossings / 2 / (frames / sd:getSampleRate())
end

-- Each tone has amplitude 0.5; the lossy ones get a wider tolerance.
local formats = {
	{file = "tone-s16.wav", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}},
	{file = "tone-u8.wav", rate = 22050, channels = 1, bits = 8, frames = 5512, tones = {440}},
	{file = "tone-s24.wav", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}},
	{file = "tone-s24-plain.wav", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}},
	{file = "tone-s32.wav", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}},
	{file = "tone-f32.wav", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}},
	{file = "tone-f64.wav", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}},
	{file = "stereo.wav", rate = 44100, channels = 2, bits = 16, frames = 22050, tones = {440, 880}},
	{file = "three.wav", rate = 22050, channels = 3, bits = 16, frames = 5512, tones = {440, 660, 880}},
	{file = "six.wav", rate = 22050, channels = 6, bits = 16, frames = 5512, tones = {440, 440, 440, 440, 440, 440}},
	{file = "tone.flac", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}},
	{file = "tone.aiff", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}},
	{file = "tone.au", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}},
	{file = "tone.caf", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}},
	{file = "tone.mp3", rate = 44100, channels = 2, bits = 16, frames = 22050, tones = {440, 880}, lossy = true},
	{file = "tone.ogg", rate = 44100, channels = 2, bits = 16, frames = 22050, tones = {440, 880}, lossy = true},
	{file = "mono.ogg", rate = 22050, channels = 1, bits = 16, frames = 5512, tones = {440}, lossy = true},
	{file = "TONE.OGG", rate = 44100, channels = 2, bits = 16, frames = 22050, tones = {440, 880}, lossy = true},
}

for _, f in ipairs(formats) do
	local ok, d = pcall(dido.sound.newDecoder, path(f.file))
	t.truthy(f.file .. " opens", ok)
	if ok then
		t.eq(f.file .. " format", {d:getSampleRate(), d:getChannels(), d:getBitDepth()}, {f.rate, f.channels, f.bits})
		t.near(f.file .. " decoder duration", d:getDuration(), f.frames / f.rate, 1e-6)

		local sd = dido.sound.newSoundData(path(f.file))
		t.eq(f.file .. " sound data format", {sd:getSampleRate(), sd:getChannels(), sd:getBitDepth(), sd:getSampleCount()},
			{f.rate, f.channels, f.bits, f.frames})
		t.near(f.file .. " sound data duration", sd:getDuration(), f.frames / f.rate, 1e-6)
		for c, tone in ipairs(f.tones) do
			local peak, frequency = analyse(sd, c - 1)
			t.near(f.file .. " channel " .. c .. " peak", peak, 0.5, f.lossy and 0.06 or 0.01)
			t.near(f.file .. " channel " .. c .. " frequency", frequency, tone, tone * 0.03)
		end

		-- Buffers that end inside a frame lose nothing and add nothing; one
		-- smaller than a frame holds one frame.
		local whole = sd:getString()
		for _, size in ipairs({4099, 1001, 1}) do
			t.eq(f.file .. " drained with a " .. size .. "-byte buffer", dido.sound.newSoundData(path(f.file), size):getString() == whole, true)
		end
	end
end

-- libvorbis decodes the same bytes for oggdec and for the engine.
for _, name in ipairs({"tone.ogg", "mono.ogg", "TONE.OGG"}) do
	local raw = dido.filesystem.read(path(name:lower() .. ".raw"))
	t.eq(name .. " equals oggdec's decode", dido.sound.newSoundData(path(name)):getString() == raw, true)
end

-- A file, a File and a FileData are all accepted.
local fd = dido.filesystem.newFileData(path("mono.ogg"))
t.eq("from FileData", dido.sound.newDecoder(fd):getSampleRate(), 22050)
t.eq("from a File", dido.sound.newDecoder(dido.filesystem.newFile(path("mono.ogg"))):getChannels(), 1)
t.eq("a Decoder", dido.sound.newDecoder(fd):type(), "Decoder")

-- Tracker modules: 16-bit stereo at 44100 Hz; one that jumps back still ends.
local ending = dido.sound.newDecoder(path("ending.mod"))
t.eq("module format", {ending:getSampleRate(), ending:getChannels(), ending:getBitDepth()}, {44100, 2, 16})
t.near("module duration", ending:getDuration(), 1, 1e-9)
t.near("module drained", dido.sound.newSoundData(path("ending.mod")):getDuration(), 1.39, 0.05)
local looped = dido.sound.newSoundData(path("loop.mod"))
t.truthy("a module that jumps back ends (" .. looped:getDuration() .. " s)", looped:getDuration() > 1 and looped:getDuration() < 30)

-- Broken and unknown files.
local bytes = dido.filesystem.read(path("tone-s16.wav"))
t.cases("refused", {
	{name = "unknown extension", file = "tone.xyz", message = 'Extension "xyz" not supported.'},
	{name = "extension as written", file = dido.filesystem.newFileData(bytes, "Song.XyZ"), message = 'Extension "XyZ" not supported.'},
	{name = "no extension", file = dido.filesystem.newFileData(bytes, "song"), message = 'Extension "" not supported.'},
	{name = "WAV bytes named ogg", file = "wav-inside.ogg", message = "Could not read Ogg bitstream"},
	{name = "truncated Vorbis", file = "truncated.ogg", message = "Could not read Ogg bitstream"},
	{name = "random Vorbis", file = "random.ogg", message = "Could not read Ogg bitstream"},
	{name = "truncated WAV", file = "truncated.wav", message = "Could not open audio file for decoding."},
	{name = "random WAV", file = "random.wav", message = "Could not open audio file for decoding."},
	{name = "random MP3", file = "random.mp3", message = "Could not open audio file for decoding."},
	{name = "truncated module", file = "truncated.mod", message = "Could not load file with ModPlug."},
	{name = "random module", file = "random.mod", message = "Could not load file with ModPlug."},
	{name = "buffer size 0", file = "mono.ogg", size = 0, message = "Invalid decoder buffer size: 0 (must be at least 1 byte)."},
	{name = "negative buffer size", file = "tone.mp3", size = -16, message = "Invalid decoder buffer size: -16 (must be at least 1 byte)."},
}, function(c)
	local file = type(c.file) == "string" and path(c.file) or c.file
	local ok, err = pcall(dido.sound.newDecoder, file, c.size)
	local viaSoundData, err2 = pcall(dido.sound.newSoundData, file, c.size)
	return {ok, tostring(err):sub(-#c.message), viaSoundData, tostring(err2):sub(-#c.message)}, {false, c.message, false, c.message}
end)

t.done()
