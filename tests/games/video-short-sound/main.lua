-- A video whose sound ends two seconds before its picture, laid out as
-- libtheora's encoder writes it: the sound's only data page, also its last,
-- comes after picture pages. The sound decodes whole, as oggdec decodes the
-- file read from a pipe; a Source of it plays, seeks, ends and plays again;
-- and a video following that Source advances with it and shows the frame
-- due at its time.
local t = require("testing")
local g = dido.graphics

local FILE = "fixtures/av-short.ogv"
-- The picture: 75 frames at 25 fps, the top half flat at luma 16 + 3k,
-- Cb 128 - k and Cr 128 + k in frame k.
local FPS, FRAMES = 25, 75

-- The AudioPool and VideoWorker threads run on their own: wait on a state,
-- five seconds at most, for a busy machine.
local function waitUntil(done)
	local deadline = dido.timer.getTime() + 5
	while not done() and dido.timer.getTime() < deadline do
		dido.timer.sleep(0.01)
	end
	return done() and true or false
end

local function byte(v) return math.floor(math.min(math.max(v, 0), 1) * 255 + 0.5) end

-- Frame k's top half through the video shader's conversion.
local function rgb(k)
	local y, cb, cr = (16 + 3 * k) / 255 - 0.0627451017, (128 - k) / 255 - 0.501960814, (128 + k) / 255 - 0.501960814
	return {byte(1.164 * y + 1.596 * cr), byte(1.164 * y - 0.391 * cb - 0.813 * cr), byte(1.164 * y + 2.018 * cb), 255}
end

-- The frame whose colour a pixel is, or nil.
local function frameOf(pixel)
	for k = 0, FRAMES - 1 do
		if t.close(pixel, rgb(k), 2) then return k end
	end
end

local video

t.frames({
	function()
		local d = dido.sound.newDecoder(FILE)
		t.eq("the sound's format", {d:getSampleRate(), d:getChannels(), d:getBitDepth()}, {22050, 1, 16})
		t.near("its duration", d:getDuration(), 1, 1e-6)
		local sd = dido.sound.newSoundData(FILE)
		t.eq("every sample decoded", sd:getSampleCount(), 22050)
		t.eq("as oggdec decodes the file from a pipe", sd:getString() == dido.filesystem.read("fixtures/av-short.raw"), true)
		t.near("a static Source of it", dido.audio.newSource(FILE, "static"):getDuration(), 1, 1e-6)

		local s = dido.audio.newSource(FILE)
		t.near("a streaming Source's duration", s:getDuration(), 1, 1e-6)
		t.eq("plays", {s:play(), s:isPlaying()}, {true, true})
		t.eq("its clock runs", waitUntil(function() return s:tell() > 0.2 end), true)
		-- Paused, so the clock holds still to be read.
		s:pause()
		s:seek(0.5)
		t.near("seeks half way", s:tell(), 0.5, 0.01)
		s:play()
		t.eq("plays on from there", waitUntil(function() return s:tell() > 0.6 end), true)
		t.eq("and ends after its second", waitUntil(function() return not s:isPlaying() end), true)
		t.eq("then plays again", s:play(), true)
		t.eq("from its start", waitUntil(function() return s:tell() > 0.2 end), true)
		s:stop()

		local stream = dido.video.newVideoStream(FILE)
		local source = dido.audio.newSource(FILE)
		stream:setSync(source)
		stream:play()
		t.eq("a stream following the Source plays it", source:isPlaying(), true)
		t.eq("and advances with it", waitUntil(function() return stream:tell() > 0.2 end), true)
		stream:pause()
		t.eq("its clock is the Source's", stream:tell(), source:tell())
		source:stop()

		video = g.newVideo(FILE)
		t.truthy("a Video of the file has its sound", video:getSource() ~= nil)
		video:play()
		t.eq("the Video plays with its sound", waitUntil(function() return video:tell() > 0.4 end), true)
		video:pause()
	end,
	function()
		-- Paused: the worker decodes up to the frame due at the Source's time.
		local due = video:tell() * FPS
		local shot, k
		for _ = 1, 100 do
			g.clear(0, 0, 0)
			g.draw(video, 0, 0)
			shot = g.newScreenshot()
			k = frameOf(t.pixel(shot, 10, 6))
			if k and math.abs(k - due) <= 1 then break end
			dido.timer.sleep(0.01)
		end
		t.screenshot("paused")
		t.truthy(("the frame shown (%s) is the one due at %.3f s"):format(tostring(k), due / FPS),
			k and k >= 10 and math.abs(k - due) <= 1)
	end,
	function()
		-- On a clock of its own the picture goes on past the sound's last page.
		video:setSource(nil)
		video:seek(2.22)
		local k
		for _ = 1, 500 do
			g.clear(0, 0, 0)
			g.draw(video, 0, 0)
			k = frameOf(t.pixel(g.newScreenshot(), 10, 6))
			if k == 55 then break end
			dido.timer.sleep(0.01)
		end
		t.screenshot("past-the-sound")
		t.eq("the frame due at 2.22 s, after the sound's end", k, 55)
	end,
})
