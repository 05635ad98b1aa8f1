-- A video drawn on the screen: its flat grey frames (luma 16 + 4 per frame)
-- through the default video shader and through a game's own shader.
local t = require("testing")
local g = dido.graphics

local video = g.newVideo("fixtures/c420.ogv", false)
local frames = {}

frames[#frames + 1] = function()
	t.eq("a Video", video:type(), "Video")
	local w, h = video:getDimensions()
	t.truthy("it has the clip's size: " .. w .. "x" .. h, w > 0 and h > 0 and w == video:getWidth() and h == video:getHeight())
	t.eq("no source", video:getSource(), nil)
	video:setFilter("nearest")
	t.eq("filter", {video:getFilter()}, {"nearest", "nearest", 1})
	t.errors("a bad filter name", function() video:setFilter("cubic") end, "Invalid filter mode: cubic", true)
	t.errors("a video of something that is no video", function() g.newVideo({}) end, "filename or File expected", true)

	g.clear(255, 0, 0)
	g.draw(video, 0, 0)
	local shot = t.screenshot("first-frame")
	local r, gr, b = shot:getPixel(2, 2)
	t.truthy("the first frame is near black, and grey: " .. r .. "," .. gr .. "," .. b, r < 40 and math.abs(r - gr) < 8 and math.abs(r - b) < 8)
	local w = video:getWidth()
	if w < 95 then
		t.color("outside the video the clear colour stays", t.pixel(shot, 95, 63), {255, 0, 0, 255})
	end
	video:play()
	t.eq("playing through the stream", video:isPlaying(), true)
end

-- Wait for the clock to move the picture on.
local brighter
frames[#frames + 1] = function()
	dido.timer.sleep(0.5)
	g.clear(0, 0, 0)
	g.draw(video, 0, 0)
	local r = t.screenshot("later-frame"):getPixel(2, 2)
	brighter = r
	t.truthy("a later frame is brighter: " .. r, r > 40)
end

frames[#frames + 1] = function()
	-- A game's shader gets the planes too.
	local shader = g.newShader([[
		vec4 effect(vec4 c, Image tex, vec2 tc, vec2 sc) { return vec4(0.0, VideoTexel(tc).g, 0.0, 1.0); }
	]])
	g.setShader(shader)
	g.clear(0, 0, 0)
	g.draw(video, 0, 0)
	g.setShader()
	local r, gr = t.screenshot("user-shader"):getPixel(2, 2)
	t.truthy("the game's shader read the picture: " .. r .. "," .. gr, r < 5 and gr > 30)
	video:pause()
	t.eq("paused", video:isPlaying(), false)
	video:rewind()
	t.near("rewound", video:tell(), 0, 0.05)
end

t.frames(frames)
