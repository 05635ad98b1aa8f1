-- dido.audio with no sound device: the same calls succeed and nothing plays.
local t = require("testing")
local audio = dido.audio

-- Every result of each call, in order.
local function all(...)
	local out = {}
	for _, f in ipairs({...}) do
		for _, v in ipairs({f()}) do out[#out + 1] = v end
	end
	return out
end

local s = audio.newSource("fixtures/tone-s16.wav")
t.eq("a Source that never plays", {s:play(), s:isStopped(), s:isPlaying(), s:isPaused(), audio.play(s)}, {false, true, false, false, false})
t.eq("nothing is counted", audio.getSourceCount(), 0)
t.eq("duration unknown", {s:getDuration(), s:getDuration("samples"), s:tell()}, {-1, -1, 0})
t.eq("a clone is the same Source", s:clone(), s)
t.eq("always static, two channels", {s:getType(), s:getChannels()}, {"static", 2})
s:setCone(1, 2, 0.5)
t.eq("cone kept as given", {s:getCone()}, {1, 2, 0.5})
t.eq("start values", {s:getPitch(), s:getVolume(), s:getRolloff(), s:isLooping(), s:isRelative()}, {1, 1, 1, false, false})
t.eq("limits and distances at start", all(function() return s:getVolumeLimits() end, function() return s:getAttenuationDistances() end), {0, 1, 1, 1000000})
s:setPosition(3, 4, 5)
t.eq("vectors read as the origin", all(function() return s:getPosition() end, function() return s:getVelocity() end, function() return s:getDirection() end), {0, 0, 0, 0, 0, 0, 0, 0, 0})
s:setVolume(0.3)
s:seek(1)
s:stop()
s:rewind()
t.near("volume stored", s:getVolume(), 0.3, 1e-6)

audio.setVolume(0.5)
t.eq("master volume stored", audio.getVolume(), 0.5)
audio.setDopplerScale(3)
t.eq("doppler scale stays 1", audio.getDopplerScale(), 1)
t.eq("distance model at start", audio.getDistanceModel(), "none")
audio.setDistanceModel("linear")
t.eq("distance model stored", audio.getDistanceModel(), "linear")
t.eq("listener at the origin, facing forward", all(audio.getPosition, audio.getOrientation), {0, 0, 0, 0, 0, -1, 0, 1, 0})
audio.stop()
audio.pause(s)
t.eq("errors still checked", select(2, pcall(s.setPitch, s, 0)):match("Pitch has to be finite and not NaN%.") ~= nil, true)

t.done()
