-- dido.audio on OpenAL's null device: Sources made every way, played,
-- stopped and looped, their properties, and the argument errors as one table.
local t = require("testing")
local audio, sound = dido.audio, dido.sound

local function path(name) return "fixtures/" .. name end
-- Sound plays in real time: wait for it (three seconds at most, for a busy machine).
local function waitUntil(done)
	for _ = 1, 150 do
		if done() then return true end
		dido.timer.sleep(0.02)
	end
	return done()
end
local function err(f, ...)
	local ok, e = pcall(f, ...)
	return ok and "no error" or tostring(e):gsub("^.-:%d+: ", "")
end

-- Made every way.
local static = audio.newSource(path("tone-s16.wav"), "static")
local stream = audio.newSource(path("mono.ogg"))
t.eq("a file makes a stream", {stream:type(), stream:getType()}, {"Source", "stream"})
t.eq("static on request", static:getType(), "static")
t.eq("sound data is always static", audio.newSource(sound.newSoundData(path("mono.ogg")), "stream"):getType(), "static")
local decoder = sound.newDecoder(path("tone.ogg"))
t.eq("a decoder made static is drained", {audio.newSource(decoder, "static"):getDuration("samples"), sound.newSoundData(decoder):getSize()}, {22050, 0})
t.eq("from FileData", audio.newSource(dido.filesystem.newFileData(path("mono.ogg"))):getType(), "stream")
t.eq("durations before playing", {static:getDuration(), static:getDuration("samples"), stream:getDuration("samples")}, {5512 / 22050, 5512, 5512})

-- Playing and stopping.
t.eq("play", {static:play(), static:isPlaying(), static:isStopped(), audio.getSourceCount()}, {true, true, false, 1})
t.eq("replay does not restart", {static:play(), audio.getSourceCount()}, {true, 1})
static:pause()
t.eq("paused", {static:isPaused(), static:isPlaying()}, {true, false})
t.eq("play resumes", {static:play(), static:isPaused()}, {true, false})
t.eq("stream plays too", {stream:play(), audio.getSourceCount()}, {true, 2})
audio.stop()
t.eq("stop everything", {audio.getSourceCount(), static:isStopped(), stream:isStopped(), static:tell()}, {0, true, true, 0})
stream:seek(0.1)
t.eq("seek on a stopped Source does nothing", stream:tell(), 0)

-- A seek past the end or to no number leaves a playing stream where it was,
-- as OpenAL leaves a static Source.
t.cases("seeks refused while playing", {
	{file = "long.ogg"}, {file = "ending.mod"}, {file = "stereo.wav"}, {file = "tone-s16.wav", kind = "static"},
}, function(c)
	local s = audio.newSource(path(c.file), c.kind or "stream")
	s:play()
	s:seek(0.1)
	local from = dido.timer.getTime()
	local rate = s:tell("samples") / s:tell()
	-- Where it was put, and on by what it has played since (a busy machine
	-- may keep this loop waiting).
	local function kept(at)
		return at > 0.05 and at < 0.15 + (dido.timer.getTime() - from)
	end
	local got = {}
	for _, offset in ipairs({1e30, math.huge, 0 / 0, 2 ^ 53}) do
		s:seek(offset)
		got[#got + 1] = kept(s:tell())
		s:seek(offset, "samples")
		got[#got + 1] = kept(s:tell("samples") / rate)
	end
	s:stop()
	return got, {true, true, true, true, true, true, true, true}
end)

-- So does a seek past the sound's end; a tracker module whose song jumps back
-- has no known length and can only start again from its beginning.
t.cases("seeks past the end refused while playing", {
	{file = "long.ogg"}, {file = "ending.mod"}, {file = "loop.mod", at = 0}, {file = "stereo.wav"},
}, function(c)
	local s = audio.newSource(path(c.file))
	s:play()
	local at = c.at or 0.1
	s:seek(at)
	local length = s:getDuration()
	local got = {}
	for _, offset in ipairs({length + 0.5, length + 100, 1000}) do
		s:seek(offset)
		got[#got + 1] = math.abs(s:tell() - at) < 0.05
	end
	s:stop()
	return got, {true, true, true}
end)

-- The module's controls act on the Source given, or with none on every Source.
local one = audio.newSource(path("tone-s16.wav"), "static")
local other = audio.newSource(path("tone-s16.wav"), "static")
for _, s in ipairs({one, other}) do
	s:setLooping(true)
	s:play()
end
local function states() return {one:isPlaying(), one:isPaused(), other:isPlaying(), other:isPaused()} end
audio.pause(one)
t.eq("pause one", states(), {false, true, true, false})
audio.pause()
t.eq("pause every one", states(), {false, true, false, true})
audio.resume(one)
t.eq("resume one", states(), {true, false, false, true})
audio.resume()
t.eq("resume every one", states(), {true, false, true, false})
dido.timer.sleep(0.05)
audio.pause()
audio.rewind()
t.eq("rewind every one keeps them", {one:tell(), other:tell(), one:isStopped(), other:isStopped()}, {0, 0, false, false})
audio.stop(other)
t.eq("stop one", {one:isStopped(), other:isStopped()}, {false, true})
audio.stop()

-- A paused Source rewound stays paused at its start, whatever its kind: it
-- says so, a seek then moves it, and play goes on from there.
t.cases("paused and rewound", {{kind = "static"}, {kind = "stream"}}, function(c)
	local s = audio.newSource(path("long.ogg"), c.kind)
	s:play()
	dido.timer.sleep(0.05)
	s:pause()
	s:rewind()
	local got = {s:isPaused(), s:isPlaying(), s:tell()}
	s:seek(0.5)
	got[4] = math.abs(s:tell() - 0.5) < 0.01
	got[5] = s:isPaused()
	s:play()
	got[6] = s:isPlaying()
	got[7] = s:tell() >= 0.5
	s:stop()
	return got, {true, false, 0, true, true, true, true}
end)

-- A Source dropped by the script keeps playing until it ends.
audio.newSource(path("tone-s16.wav"), "static"):play()
collectgarbage()
t.eq("dropped and still playing", audio.getSourceCount(), 1)
t.eq("collected once it ended", waitUntil(function() return audio.getSourceCount() == 0 end), true)

-- Ended but not yet collected plays again.
local blip = audio.newSource(sound.newSoundData(441, 44100, 16, 1), "static")
blip:play()
dido.timer.sleep(0.05)
t.eq("an ended Source plays again", {blip:play(), blip:isPlaying()}, {true, true})
blip:stop()

-- A looping stream runs past its end, and tell stays inside the sound.
local loop = audio.newSource(sound.newDecoder(path("mono.ogg"), 2048))
loop:setLooping(true)
loop:play()
local worst = 0
for _ = 1, 12 do
	dido.timer.sleep(0.05)
	worst = math.max(worst, loop:tell())
end
t.eq("a looping stream keeps playing", loop:isPlaying(), true)
t.truthy("tell wraps at the loop point (" .. worst .. ")", worst < 0.25)
loop:stop()
local once = audio.newSource(sound.newDecoder(path("mono.ogg"), 2048))
once:play()
t.eq("a stream that is not looping ends", waitUntil(function() return once:isStopped() and audio.getSourceCount() == 0 end), true)

-- A stream whose queue is shorter than one of the mixer's periods runs dry
-- between passes, and OpenAL stops it each time; the pool plays it on. It is
-- playing to the game all along, its position counts what was heard, a play
-- call does not send it back to its start, and stop frees its slot.
local starved = audio.newSource(sound.newDecoder(path("long.ogg"), 256))
starved:play()
local seen = {stopped = 0, forward = true}
local last = 0
for i = 1, 40 do
	dido.timer.sleep(0.005)
	if starved:isStopped() then seen.stopped = seen.stopped + 1 end
	if i % 10 == 0 then starved:play() end
	local now = starved:tell()
	seen.forward = seen.forward and now >= last
	last = now
end
t.eq("a starved stream plays on", {seen.stopped, seen.forward, starved:isPlaying()}, {0, true, true})
t.truthy("its position counts on (" .. last .. " s)", last > 0.02)
local pauses = {}
for i = 1, 8 do
	starved:pause()
	pauses[#pauses + 1] = starved:isPaused() and not starved:isPlaying()
	starved:play()
	pauses[#pauses + 1] = starved:isPlaying()
	dido.timer.sleep(0.004)
end
t.eq("it pauses and plays again", pauses, {true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true})
starved:stop()
t.eq("stop rewinds it", {starved:isStopped(), starved:tell()}, {true, 0})
local several = {}
for i = 1, 8 do
	several[i] = audio.newSource(sound.newDecoder(path("long.ogg"), 256))
	several[i]:play()
end
dido.timer.sleep(0.05)
for _, s in ipairs(several) do
	s:stop()
	dido.timer.sleep(0.003)
end
t.eq("stop frees their slots whenever it comes", audio.getSourceCount(), 0)

-- Properties.
local mono = audio.newSource(path("tone-s16.wav"), "static")
mono:setCone(1, 2, 0.5)
local inner, outer, gain = mono:getCone()
t.eq("cone in whole degrees", {math.floor(inner * 1e5 + 0.5), math.floor(outer * 1e5 + 0.5), gain}, {99484, 198968, 0.5})
mono:setAttenuationDistances(2, 2000000)
t.eq("maximum distance limited", {mono:getAttenuationDistances()}, {2, 1000000})
mono:setVolumeLimits(0.5, 0.2)
t.near("limits not compared", select(1, mono:getVolumeLimits()) - select(2, mono:getVolumeLimits()), 0.3, 1e-6)
mono:setDirection(0, 0, 1)
mono:play()
t.eq("direction applied when it plays", {mono:getDirection()}, {0, 0, 1})
mono:stop()
mono:setPosition(1, 2)
t.eq("position with z 0", {mono:getPosition()}, {1, 2, 0})
local copy = mono:clone()
t.eq("a clone keeps the settings", {copy:getPosition()}, {1, 2, 0})
t.eq("a clone is another Source", rawequal(copy, mono), false)

local stereo = audio.newSource(path("stereo.wav"), "static")
local mono_only = "This spatial audio functionality is only available for mono Sources. Ensure the Source is not multi-channel before calling this function."
t.cases("stereo Sources refuse spatial calls", {
	{"setPosition", 1, 2}, {"getVelocity"}, {"setDirection", 0, 0, 1}, {"setCone", 1, 2}, {"setRelative", true},
	{"setRolloff", 1}, {"setAttenuationDistances", 1, 2}, {"getRolloff"},
}, function(c)
	return err(stereo[c[1]], stereo, unpack(c, 2)), mono_only
end)
stereo:setPitch(0.5)
stereo:setVolumeLimits(0, 1)
stereo:setLooping(true)
t.eq("stereo Sources take the rest", {stereo:getPitch(), stereo:isLooping(), stereo:getChannels()}, {0.5, true, 2})

-- The listener.
audio.setDopplerScale(2)
audio.setDopplerScale(-1)
t.eq("a negative doppler scale is ignored", audio.getDopplerScale(), 2)
audio.setDopplerScale(0)
t.eq("doppler scale 0", audio.getDopplerScale(), 0)
t.eq("distance model at start", audio.getDistanceModel(), "inverseclamped")
audio.setDistanceModel("exponent")
t.eq("distance model set", audio.getDistanceModel(), "exponent")
audio.setPosition(1, 2)
t.eq("listener position", {audio.getPosition()}, {1, 2, 0})
audio.setOrientation(0, 0, 1, 0, 1, 0)
t.eq("listener orientation", {audio.getOrientation()}, {0, 0, 1, 0, 1, 0})
audio.setVolume(0.25)
t.eq("master volume", audio.getVolume(), 0.25)

-- Bad arguments.
local s = audio.newSource(path("tone-s16.wav"), "static")
t.cases("refused", {
	{f = audio.newSource, args = {path("mono.ogg"), "streaming"}, message = "Invalid source type: streaming"},
	{f = audio.newSource, args = {"missing.ogg"}, message = "Could not open file missing.ogg. Does not exist."},
	{f = audio.newSource, args = {{}}, message = "Decoder or SoundData expected"},
	{f = audio.newSource, args = {sound.newSoundData(10, 44100, 16, 3)}, message = "3-channel Sources with 16 bits per sample are not supported."},
	{f = audio.newSource, args = {path("three.wav")}, message = "3-channel Sources with 16 bits per sample are not supported."},
	{f = s.setPitch, args = {s, 0}, message = "Pitch has to be finite and not NaN."},
	{f = s.setPitch, args = {s, -1}, message = "Pitch has to be finite and not NaN."},
	{f = s.setPitch, args = {s, 1 / 0}, message = "Pitch has to be finite and not NaN."},
	{f = s.setPitch, args = {s, 0 / 0}, message = "Pitch has to be finite and not NaN."},
	{f = s.seek, args = {s, -1}, message = "bad argument #2 to '?' (can't seek to a negative position)"},
	{f = s.seek, args = {s, 1, "minutes"}, message = "Invalid Source time unit: minutes"},
	{f = s.tell, args = {s, "frames"}, message = "Invalid Source time unit: frames"},
	{f = s.setVolumeLimits, args = {s, -0.1, 1}, message = "Invalid volume limits: [-0.100000:1.000000]. Must be in [0:1]"},
	{f = s.setVolumeLimits, args = {s, 0, 2}, message = "Invalid volume limits: [0.000000:2.000000]. Must be in [0:1]"},
	{f = s.setAttenuationDistances, args = {s, -1, 2}, message = "Invalid distances: -1.000000, 2.000000. Must be > 0"},
	{f = s.setRolloff, args = {s, -2}, message = "Invalid rolloff: -2.000000. Must be > 0."},
	{f = audio.setDistanceModel, args = {"loud"}, message = "Invalid distance model: loud"},
	{f = audio.stop, args = {nil}, n = 1, message = "Source expected"},
	{f = audio.play, args = {}, message = "Source expected"},
}, function(c)
	local got = err(c.f, unpack(c.args, 1, c.n or table.maxn(c.args)))
	return got:find(c.message, 1, true) ~= nil and c.message or got, c.message
end)
t.eq("zero distances and rolloff pass", {pcall(s.setAttenuationDistances, s, 0, 0), pcall(s.setRolloff, s, 0)}, {true, true})
t.eq("a unit that is not a string is seconds", s:getDuration(7), 5512 / 22050)

t.done()
