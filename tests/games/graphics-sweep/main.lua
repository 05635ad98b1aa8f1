-- Every graphics, window and video function, and every method of every
-- graphics object, called with careless arguments; then the objects drawn
-- and read back to show the engine still draws, and the methods of released
-- objects called again. Nothing may crash, hang or trip the sanitizers.
local t = require("testing")
local sweep = require("sweep")
local g, window, video = dido.graphics, dido.window, dido.video

local function white(w, h)
	local data = dido.image.newImageData(w, h)
	data:mapPixel(function() return 255, 255, 255, 255 end)
	return data
end

-- Two glyphs between separator columns (the colour of the first pixel).
local function glyphData()
	local data = dido.image.newImageData(7, 4)
	data:mapPixel(function(x)
		if x % 3 == 0 then return 255, 0, 255, 255 end
		return 255, 255, 255, 255
	end)
	return data
end

local SHADER = [[
extern number amount;
extern vec2 offset;
extern vec4 tint;
extern mat4 frame;
extern Image other;
extern bool flag;
extern number weights[3];
vec4 effect(vec4 c, Image tex, vec2 tc, vec2 sc) {
	vec4 o = Texel(other, tc + offset) * frame[0];
	return Texel(tex, tc) * c * tint * amount * weights[2] + (flag ? o : vec4(0.0));
}]]

local CUSTOM = {{"VertexPosition", "float", 2}, {"Extra", "float", 3}, {"VertexColor", "byte", 4}}

-- One of every object type, made with valid arguments.
local function objects()
	local data = white(8, 8)
	local image = g.newImage(data)
	local font = g.newFont(10)
	local o = {
		data = data,
		image = image,
		mipmapped = g.newImage(data, {mipmaps = true}),
		canvas = g.newCanvas(8, 8),
		quad = g.newQuad(0, 0, 4, 4, 8, 8),
		font = font,
		imagefont = g.newImageFont(glyphData(), "ab"),
		text = g.newText(font, "hi"),
		fan = g.newMesh(4),
		triangles = g.newMesh(CUSTOM, 6, "triangles", "static"),
		strip = g.newMesh({{"VertexPosition", "float", 3}}, {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {8, 8, 0}}, "strip", "stream"),
		points = g.newMesh({{0, 0}, {1, 1}, {2, 2}}, "points"),
		batch = g.newSpriteBatch(image, 8),
		particles = g.newParticleSystem(image, 16),
		shader = g.newShader(SHADER),
		video = g.newVideo("fixtures/c420.ogv"),
		stream = video.newVideoStream("fixtures/c420.ogv"),
	}
	o.triangles:setTexture(image)
	o.triangles:setVertexMap(1, 2, 3, 4, 5, 6)
	o.fan:setTexture(o.canvas)
	o.batch:add(0, 0)
	o.batch:add(o.quad, 2, 2)
	o.particles:emit(4)
	return o
end

local function list(o)
	local names, values = {}, {}
	for name in pairs(o) do names[#names + 1] = name end
	table.sort(names)
	for i, name in ipairs(names) do values[i] = o[name] end
	return names, values
end

-- The state the sweeps change, put back so later checks draw as they expect.
local function tidy()
	g.setCanvas()
	g.setShader()
	for _ = 1, 200 do if not pcall(g.pop) then break end end
	g.reset()
	g.setFont(g.newFont(10))
end

-- Left alone: calls that end or remake the window (and with it the context
-- every object here lives in), and release, swept last on throw-away objects.
local SKIP_WINDOW = {setMode = true, updateMode = true, setFullscreen = true, close = true}
local SKIP_OBJECT = {release = true}

local o = objects()
local names, extra = list(o)

local function sweepAll(objs, objExtra)
	local n = sweep.calls
	local objNames = list(objs)
	for _, name in ipairs(objNames) do
		sweep.methods(name, objs[name], SKIP_OBJECT, objExtra)
		tidy()
	end
	return sweep.calls - n
end

-- Drawn with plain arguments on black: lit pixels in the top-left corner
-- show the drawing path ran.
local function drawn(draw)
	g.clear(0, 0, 0, 255)
	g.setColor(255, 255, 255, 255)
	draw()
	return (t.ink(g.newScreenshot(), 0, 0, 15, 15)) > 0
end

local frames = {}

frames[#frames + 1] = function()
	t.ok("the modules swept", function()
		sweep.module("graphics", g, nil, extra)
		tidy()
		sweep.module("window", window, SKIP_WINDOW, extra)
		sweep.module("video", video, nil, extra)
	end)
end

frames[#frames + 1] = function()
	t.ok("every object's methods swept", function() sweepAll(o, extra) end)
end

frames[#frames + 1] = function()
	-- Fresh objects with plain state, drawn after all that.
	local f = objects()
	local cases = {
		{name = "image", draw = function() g.draw(f.image, 0, 0) end},
		{name = "image through a quad", draw = function() g.draw(f.image, f.quad, 0, 0, 0, 3, 3) end},
		{name = "sprite batch", draw = function() f.batch:clear(); f.batch:add(0, 0); g.draw(f.batch) end},
		{name = "mesh", draw = function()
			local m = g.newMesh({{0, 0}, {8, 0}, {8, 8}, {0, 8}})
			g.draw(m)
		end},
		{name = "rectangle", draw = function() g.rectangle("fill", 0, 0, 8, 8) end},
		{name = "canvas", draw = function()
			f.canvas:renderTo(function() g.clear(255, 255, 255, 255) end)
			g.draw(f.canvas)
		end},
		{name = "text", draw = function() g.draw(f.text, 0, 0) end},
		{name = "print", draw = function() g.print("Hi", 0, 0) end},
		{name = "particles", draw = function()
			f.particles:setParticleLifetime(5)
			f.particles:setPosition(4, 4)
			f.particles:emit(8)
			f.particles:update(0.01)
			g.draw(f.particles)
		end},
	}
	t.cases("drawn after the sweeps", cases, function(c)
		return drawn(c.draw), true
	end)
end

frames[#frames + 1] = function()
	-- Released first (with careless arguments, so the later calls hit a
	-- released object), then every method again, and the module functions
	-- given the released objects.
	local gone = objects()
	local _, goneExtra = list(gone)
	t.ok("release swept", function()
		for _, name in ipairs((list(gone))) do
			local obj = gone[name]
			local release = getmetatable(obj).__index.release
			if release then sweep.fn(name .. ":release", function(...) return release(obj, ...) end, goneExtra) end
		end
	end)
	t.ok("released objects' methods swept", function() sweepAll(gone, goneExtra) end)
	t.ok("the module given released objects", function()
		sweep.module("graphics", g, nil, goneExtra)
		tidy()
	end)
	t.eq("still drawing", drawn(function() g.rectangle("fill", 0, 0, 8, 8) end), true)
	t.eq("no C++ exception got past the bindings", sweep.faults, {})
	print(("%d careless calls"):format(sweep.calls))
end

t.frames(frames)
