-- A looping stream's place is where it plays in the sound, as a static
-- Source's is: after a seek near its end, across the loop, and when looping
-- is turned off, which lets it end at the sound's end.
local t = require("testing")
local audio = dido.audio

local function source(name, kind)
	local s = audio.newSource("fixtures/" .. name, kind)
	s:setLooping(true)
	s:setVolume(0)
	return s
end

-- Waits (sleeping, as a game's frame would) until done() holds or the time
-- is up; what f saw on the way is returned.
local function watch(s, seconds, done)
	local most = 0
	local start = dido.timer.getTime()
	while dido.timer.getTime() - start < seconds do
		most = math.max(most, s:tell())
		if done and done() then break end
		dido.timer.sleep(0.005)
	end
	return most
end

t.cases("a seek near the end of a looping Source", {
	{name = "static", kind = "static"},
	{name = "stream", kind = "stream"},
}, function(c)
	local s = source("long.ogg", c.kind)
	s:play()
	s:seek(3.95)
	local at = s:tell()
	-- Past the loop it counts from the start again, never past the end.
	local most = watch(s, 0.3)
	local after = s:tell()
	s:stop()
	return {math.abs(at - 3.95) < 0.02, most <= s:getDuration(), after < 1},
		{true, true, true}
end)

t.cases("looping turned off before the end", {
	{name = "static", kind = "static"},
	{name = "stream", kind = "stream"},
}, function(c)
	local s = source("stereo.wav", c.kind)
	local length = s:getDuration()
	s:play()
	watch(s, 5, function() return s:tell() >= 0.45 end)
	s:setLooping(false)
	local most = watch(s, 5, function() return not s:isPlaying() end)
	local ended = not s:isPlaying()
	s:stop()
	return {ended, most <= length + 0.001}, {true, true}
end)

t.done()
