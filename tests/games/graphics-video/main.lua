-- A video drawn on the screen: a clip of twelve flat colours at 10 fps. Each
-- frame's pixels are checked against the YCbCr-to-RGB conversion of its
-- Y Cb Cr values, at its own time, through the default video shader and
-- through a game's shader, paused at chosen times and while playing.
local t = require("testing")
local g = dido.graphics

local FPS = 10
local ycc = {}
for line in dido.filesystem.lines("fixtures/colours.txt") do
	local y, cb, cr = line:match("(%d+) (%d+) (%d+)")
	ycc[#ycc + 1] = {tonumber(y), tonumber(cb), tonumber(cr)}
end

local function byte(v) return math.floor(math.min(math.max(v, 0), 1) * 255 + 0.5) end

-- The video shader's conversion, as 8-bit channels.
local function rgb(c)
	local y, cb, cr = c[1] / 255 - 0.0627451017, c[2] / 255 - 0.501960814, c[3] / 255 - 0.501960814
	return {byte(1.164 * y + 1.596 * cr), byte(1.164 * y - 0.391 * cb - 0.813 * cr), byte(1.164 * y + 2.018 * cb), 255}
end

-- The game's shader below: blue and red of the conversion, then the raw Cb plane.
local function swizzled(c)
	local v = rgb(c)
	return {v[3], v[1], c[2], 255}
end

local video = g.newVideo("fixtures/colours.ogv", false)

local function shown()
	g.clear(0, 0, 0)
	g.draw(video, 0, 0)
	return t.pixel(g.newScreenshot(), 10, 10)
end

-- Paused at a time: the stream's worker decodes the frame due then on its own
-- thread, so wait for it (up to a second, for a busy machine).
local function at(time, want)
	video:seek(time)
	local got
	for _ = 1, 100 do
		dido.timer.sleep(0.01)
		got = shown()
		if t.close(got, want, 1) then break end
	end
	return got
end

-- Every frame near both of its ends: a tenth of a frame in, a tenth before the next.
local function frameCases(expected)
	local cases = {}
	for k = 0, #ycc - 1 do
		for _, f in ipairs({0.1, 0.9}) do
			local time = (k + f) / FPS
			cases[#cases + 1] = {name = ("frame %d at %.2f s"):format(k, time), time = time, want = expected(ycc[k + 1])}
		end
	end
	return cases
end

t.frames({
	function()
		t.eq("a Video", video:type(), "Video")
		t.eq("the clip's size", {video:getDimensions()}, {64, 48})
		t.eq("no source", video:getSource(), nil)
		video:setFilter("nearest")
		t.eq("filter", {video:getFilter()}, {"nearest", "nearest", 1})
		t.errors("a bad filter name", function() video:setFilter("cubic") end, "Invalid filter mode: cubic", true)
		t.errors("a video of something that is no video", function() g.newVideo({}) end, "filename or File expected", true)
		t.eq("twelve colours listed", #ycc, 12)

		t.cases("default shader", frameCases(rgb), function(c) return at(c.time, c.want), c.want end)
		at(0.55, rgb(ycc[6]))
		local shot = t.screenshot("default-shader")
		t.color("frame 5 over the video", t.pixel(shot, 63, 47), rgb(ycc[6]))
		t.color("outside the video the clear colour stays", t.pixel(shot, 64, 48), {0, 0, 0, 255}, 0)
	end,
	function()
		-- Played on the stream's own clock: every colour shown is a frame's, the
		-- frame due between the clock just before the draw (less a little for
		-- the worker's pass) and just after it, never going back, and the
		-- frames come one after another.
		local expected = {}
		for i, c in ipairs(ycc) do expected[i] = rgb(c) end
		at(0, expected[1])
		video:play()
		t.eq("playing through the stream", video:isPlaying(), true)
		local seen, problems, last = {}, {}, 0
		local deadline = dido.timer.getTime() + 5
		while video:isPlaying() and dido.timer.getTime() < deadline do
			local before = video:tell()
			local got = shown()
			local after = video:tell()
			local k
			for i, c in ipairs(expected) do
				if t.close(got, c, 1) then k = i - 1 end
			end
			if not k then
				problems[#problems + 1] = ("%s at %.3f s is no frame's colour"):format(table.concat(got, ","), before)
			elseif k < math.floor((before - 0.05) * FPS) or k > math.floor(after * FPS) or k < last then
				problems[#problems + 1] = ("frame %d shown between %.3f and %.3f s"):format(k, before, after)
			else
				seen[k] = true
				last = k
			end
			dido.timer.sleep(0.005)
		end
		t.eq("played to the end", video:isPlaying(), false)
		t.eq("each colour at its time", problems, {})
		-- A stall of the game's own loop on a busy machine can miss a frame's
		-- tenth of a second; the paused checks above cover every frame.
		local shownFrames = 0
		for k = 0, #ycc - 1 do
			if seen[k] then shownFrames = shownFrames + 1 end
		end
		t.truthy(("the frames seen while playing: %d of %d"):format(shownFrames, #ycc), shownFrames >= #ycc - 2)
	end,
	function()
		-- A game's shader gets the planes too: the conversion and the raw planes.
		local shader = g.newShader([[
			vec4 effect(vec4 c, Image tex, vec2 tc, vec2 sc) {
				vec4 v = VideoTexel(tc);
				return vec4(v.b, v.r, Texel(dido_VideoCbChannel, tc).r, 1.0);
			}
		]])
		-- The clip's end left the clock running: a seek now would play again.
		video:pause()
		g.setShader(shader)
		t.cases("a game's shader", frameCases(swizzled), function(c) return at(c.time, c.want), c.want end)
		at(0.35, swizzled(ycc[4]))
		t.screenshot("user-shader")
		g.setShader()
		t.color("the default shader again", at(0.35, rgb(ycc[4])), rgb(ycc[4]))

		t.eq("paused", video:isPlaying(), false)
		video:rewind()
		t.near("rewound", video:tell(), 0, 0.05)
	end,
})
