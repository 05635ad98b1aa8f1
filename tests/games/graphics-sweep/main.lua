-- Every graphics, window and video function, and every method of every
-- graphics object, called with careless arguments: alone, after the leading
-- arguments that let a call get further (a uniform's name, a vertex index),
-- on released objects, while the window is remade and after it is closed.
-- Between, fresh objects are drawn and read back to show the engine still
-- draws. Nothing may crash, hang or trip the sanitizers.
local t = require("testing")
local sweep = require("sweep")
local g, window, video = dido.graphics, dido.window, dido.video
local unpack = unpack or table.unpack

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

-- Uniforms of the other kinds, with a vertex stage of its own.
local SHADER2 = {[[
extern int count;
extern vec3 colours[2];
extern mat2 twist;
extern mat3 turn[2];
extern bvec2 switches;
vec4 position(mat4 m, vec4 p) {
	return m * vec4(twist * p.xy, p.z, p.w) + vec4(float(count) * colours[1].x * turn[1][0].x, 0.0, 0.0, 0.0);
}]], [[
extern vec3 colours[2];
extern bvec2 switches;
vec4 effect(vec4 c, Image tex, vec2 tc, vec2 sc) {
	return vec4(colours[0], switches.y ? 1.0 : 0.5) * Texel(tex, tc) * c;
}]]}

local UNIFORMS = {
	{1, "amount"}, {1, "offset"}, {1, "tint"}, {1, "frame"}, {1, "other"}, {1, "flag"}, {1, "weights"},
	{2, "count"}, {2, "colours"}, {2, "twist"}, {2, "turn"}, {2, "switches"},
}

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
		-- Enough vertices to lend attributes to the batch.
		lender = g.newMesh(CUSTOM, 32),
		batch = g.newSpriteBatch(image, 8),
		particles = g.newParticleSystem(image, 16),
		shader = g.newShader(SHADER),
		shader2 = g.newShader(SHADER2[1], SHADER2[2]),
		video = g.newVideo("fixtures/av.ogv"),
		stream = video.newVideoStream("fixtures/c420.ogv"),
	}
	o.source = o.video:getSource()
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
local plainFont = g.newFont(10)
local function tidy()
	g.setCanvas()
	g.setShader()
	for _ = 1, 200 do if not pcall(g.pop) then break end end
	g.reset()
	g.setFont(plainFont)
end

-- Left alone in the first sweeps: calls that end or remake the window (and
-- with it the context every object here lives in); they have a frame of their
-- own at the end. The collector called by hand is how a script releases an
-- object early: swept last, on throw-away objects. ImageData and Source
-- belong to other modules' sweeps: here they are only values.
local SKIP_WINDOW = {setMode = true, updateMode = true, setFullscreen = true, close = true}
local SKIP_OBJECT = {__gc = true}
local NOT_SWEPT = {data = true, source = true}

local function sweepMethods(objs, extra)
	for _, name in ipairs((list(objs))) do
		if not NOT_SWEPT[name] then
			sweep.methods(name, objs[name], SKIP_OBJECT, extra)
			tidy()
		end
	end
end

-- fn with fixed leading arguments, then each careless list.
local function after(label, fn, lead, extra)
	local n = #lead
	sweep.fn(label, function(...)
		local args = {unpack(lead, 1, n)}
		local m = select("#", ...)
		for i = 1, m do args[n + i] = (select(i, ...)) end
		return fn(unpack(args, 1, n + m))
	end, extra)
end

-- The calls that need a valid first argument or two before the careless ones
-- reach anything: {label, function, leading arguments}.
local function leads(o)
	local cases = {
		{"print", g.print, {"Hi"}}, {"print coloured", g.print, {{{255, 0, 0}, "a", {0, 255, 0}, "b"}}},
		{"printf", g.printf, {"Hi"}}, {"printf limit", g.printf, {"Hi there", 0, 0}},
		{"printf aligned", g.printf, {"Hi there", 0, 0, 20}},
		{"newImage", g.newImage, {o.data}}, {"newCanvas", g.newCanvas, {8, 8}}, {"newCanvas format", g.newCanvas, {8, 8, "normal"}},
		{"newFont", g.newFont, {10}}, {"newImageFont", g.newImageFont, {glyphData(), "ab"}},
		{"newText", g.newText, {o.font}}, {"newSpriteBatch", g.newSpriteBatch, {o.image}},
		{"newSpriteBatch size", g.newSpriteBatch, {o.image, 4}}, {"newParticleSystem", g.newParticleSystem, {o.image}},
		{"newMesh format", g.newMesh, {CUSTOM}}, {"newMesh format count", g.newMesh, {CUSTOM, 3}},
		{"newMesh count", g.newMesh, {4}}, {"newMesh vertices", g.newMesh, {{{0, 0}, {1, 1}, {2, 2}}}},
		{"newShader", g.newShader, {SHADER}}, {"newVideo", g.newVideo, {"fixtures/c420.ogv"}},
		{"newQuad", g.newQuad, {0, 0, 4, 4}},
		{"setCanvas", g.setCanvas, {o.canvas}}, {"setShader", g.setShader, {o.shader}},
		{"stencil", g.stencil, {function() g.rectangle("fill", 0, 0, 4, 4) end}},
		{"setStencilTest", g.setStencilTest, {"greater"}}, {"setBlendMode", g.setBlendMode, {"alpha"}},
		{"setBlendMode add", g.setBlendMode, {"add"}}, {"setColorMask", g.setColorMask, {true}},
		{"polygon fill", g.polygon, {"fill"}}, {"polygon line", g.polygon, {"line"}},
		{"rectangle fill", g.rectangle, {"fill"}}, {"rectangle line", g.rectangle, {"line"}},
		{"rectangle rounded", g.rectangle, {"fill", 0, 0, 8, 8}, shape = true},
		{"rectangle rounded line", g.rectangle, {"line", 0, 0, 8, 8}, shape = true},
		{"circle fill", g.circle, {"fill"}, shape = true}, {"circle line", g.circle, {"line"}, shape = true},
		{"ellipse fill", g.ellipse, {"fill"}, shape = true}, {"ellipse line", g.ellipse, {"line"}, shape = true},
		{"arc fill", g.arc, {"fill"}, shape = true}, {"arc open", g.arc, {"line", "open"}, shape = true},
		{"arc pie", g.arc, {"fill", "pie", 0, 0}, shape = true},
		{"points", g.points, {{0, 0, 1, 1}}}, {"line", g.line, {{0, 0, 1, 1}}},
		{"push all", g.push, {"all"}}, {"setScissor", g.setScissor, {0, 0}}, {"intersectScissor", g.intersectScissor, {0, 0}},
		{"setDefaultFilter", g.setDefaultFilter, {"linear"}}, {"setNewFont", g.setNewFont, {10}},
		{"draw image quad", g.draw, {o.image, o.quad}}, {"draw canvas quad", g.draw, {o.canvas, o.quad}},

		{"showMessageBox", window.showMessageBox, {"t", "m"}},
		{"showMessageBox buttons", window.showMessageBox, {"t", "m", {"a", "b", enterbutton = 1, escapebutton = 2}}},
		{"showMessageBox type", window.showMessageBox, {"t", "m", "warning"}},

		{"Text:add", o.text.add, {o.text, "x"}}, {"Text:addf", o.text.addf, {o.text, "x"}},
		{"Text:addf limit", o.text.addf, {o.text, "x", 10}}, {"Text:addf align", o.text.addf, {o.text, "x", 10, "right"}},
		{"Text:set", o.text.set, {o.text, {{255, 0, 0}, "x"}}}, {"Text:setf", o.text.setf, {o.text, "x"}},
		{"Text:setf limit", o.text.setf, {o.text, "x", 10}},
		{"Font:getWrap", o.font.getWrap, {o.font, "some text"}},
		{"Font:getWrap coloured", o.font.getWrap, {o.font, {{255, 0, 0}, "ab"}}},
		{"Font:setFilter", o.font.setFilter, {o.font, "linear"}},
		{"Image:setWrap", o.image.setWrap, {o.image, "repeat"}}, {"Image:setFilter", o.image.setFilter, {o.image, "linear"}},
		{"Image:setMipmapFilter", o.mipmapped.setMipmapFilter, {o.mipmapped, "linear"}},
		{"Canvas:newImageData", o.canvas.newImageData, {o.canvas, 0, 0}},
		{"Canvas:renderTo", o.canvas.renderTo, {o.canvas, function() g.rectangle("fill", 0, 0, 2, 2) end}},
		{"Canvas:setWrap", o.canvas.setWrap, {o.canvas, "clamp"}},
		{"SpriteBatch:add quad", o.batch.add, {o.batch, o.quad}}, {"SpriteBatch:set", o.batch.set, {o.batch, 1}},
		{"SpriteBatch:set quad", o.batch.set, {o.batch, 1, o.quad}},
		{"SpriteBatch:attachAttribute", o.batch.attachAttribute, {o.batch, "Extra"}},
		{"SpriteBatch:attachAttribute lender", o.batch.attachAttribute, {o.batch, "Extra", o.lender}},
		{"ParticleSystem:setQuads", o.particles.setQuads, {o.particles, o.quad}},
		{"ParticleSystem:setAreaSpread", o.particles.setAreaSpread, {o.particles, "uniform"}},
		{"ParticleSystem:setAreaSpread normal", o.particles.setAreaSpread, {o.particles, "normal"}},
		{"ParticleSystem:setInsertMode", o.particles.setInsertMode, {o.particles, "random"}},
		{"Video:setFilter", o.video.setFilter, {o.video, "linear"}},
	}
	for _, drawable in ipairs({"image", "mipmapped", "canvas", "text", "fan", "triangles", "strip", "points", "batch", "particles", "video", "font"}) do
		cases[#cases + 1] = {"draw " .. drawable, g.draw, {o[drawable]}}
	end
	for _, m in ipairs({"fan", "triangles", "strip", "points"}) do
		local mesh = o[m]
		for _, c in ipairs({
			{"setVertex", {1}}, {"setVertexAttribute", {1, 1}}, {"setVertexAttribute", {1, 2}}, {"getVertexAttribute", {1}},
			{"setVertices", {{{0, 0}, {1, 1}}}}, {"setVertices", {o.data}}, {"attachAttribute", {"Extra"}},
			{"attachAttribute", {"Extra", o.lender}}, {"attachAttribute", {"VertexColor", o.triangles}},
			{"setAttributeEnabled", {"VertexPosition"}}, {"setAttributeEnabled", {"Extra"}}, {"isAttributeEnabled", {"Extra"}},
			{"setDrawRange", {1}}, {"setVertexMap", {1}}, {"setVertexMap", {{1, 2}}},
		}) do
			cases[#cases + 1] = {m .. ":" .. c[1], mesh[c[1]], {mesh, unpack(c[2])}}
		end
		cases[#cases + 1] = {"draw " .. m .. " again", function(...)
			mesh:setAttributeEnabled("VertexPosition", true)
			return g.draw(mesh, ...)
		end, {}}
	end
	for _, u in ipairs(UNIFORMS) do
		local shader = u[1] == 1 and o.shader or o.shader2
		for _, send in ipairs({"send", "sendFloat", "sendInt", "sendBoolean", "sendColor", "sendMatrix", "sendTexture", "getExternVariable"}) do
			cases[#cases + 1] = {"Shader:" .. send .. " " .. u[2], shader[send], {shader, u[2]}}
		end
	end
	return cases
end

-- Drawn with plain arguments on black: lit pixels in the top-left corner
-- show the drawing path ran.
local function drawn(draw)
	g.clear(0, 0, 0, 255)
	g.setColor(255, 255, 255, 255)
	draw()
	return (t.ink(g.newScreenshot(), 0, 0, 15, 15)) > 0
end

-- Fresh objects with plain state, drawn after the sweeps.
local function drawsStill(label)
	local f = objects()
	t.cases(label, {
		{name = "image", draw = function() g.draw(f.image, 0, 0) end},
		{name = "image through a quad", draw = function() g.draw(f.image, f.quad, 0, 0, 0, 3, 3) end},
		{name = "sprite batch", draw = function() f.batch:clear(); f.batch:add(0, 0); g.draw(f.batch) end},
		{name = "mesh", draw = function() g.draw(g.newMesh({{0, 0}, {8, 0}, {8, 8}, {0, 8}})) end},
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
	}, function(c)
		return drawn(c.draw), true
	end)
end

local o = objects()
local _, extra = list(o)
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
	t.ok("every object's methods swept", function() sweepMethods(o, extra) end)
end

-- Shapes of the most segments they take (2^20) cost up to seconds each in the
-- sanitized build: their sweeps leave out the numbers that ask for that many,
-- and the cases below keep one call of each kind.
local function withoutHuge(fn)
	local all, kept = sweep.values, {}
	for _, v in ipairs(all) do
		local n = type(v) ~= "table" and tonumber(v)
		if not (n and math.abs(n) >= 65536) then kept[#kept + 1] = v end
	end
	sweep.values = kept
	local ok, err = pcall(fn)
	sweep.values = all
	if not ok then error(err, 0) end
end

-- One outline (the slowest kind) and fills.
local HUGE_SHAPES = {
	{"circle", "line", 0, 0, 4, 2 ^ 31}, {"circle", "fill", 0, 0, math.huge},
	{"ellipse", "fill", 0, 0, 4, 4, 2 ^ 53}, {"ellipse", "fill", 0, 0, 1e300, 1},
	{"arc", "fill", "pie", 0, 0, 4, 0, 1, 2 ^ 31}, {"arc", "fill", 0, 0, 2 ^ 31, 0, 7},
	{"rectangle", "fill", 0, 0, 8, 8, 2, 2, 2 ^ 31}, {"rectangle", "fill", 0, 0, 8, 8, math.huge},
	{"rectangle", "fill", 0, 0, 1e9, 1e9, 1e9},
}

frames[#frames + 1] = function()
	t.ok("calls past their leading arguments swept", function()
		for _, c in ipairs(leads(objects())) do
			if c.shape then
				withoutHuge(function() after(c[1], c[2], c[3], extra) end)
			else
				after(c[1], c[2], c[3], extra)
			end
			tidy()
		end
	end)
	t.cases("shapes of huge sizes and segment counts", HUGE_SHAPES, function(c)
		return pcall(g[c[1]], unpack(c, 2)), true
	end)
end

frames[#frames + 1] = function() drawsStill("drawn after the sweeps") end

-- Objects released by hand while another object or the graphics state still
-- uses them, then used: {name, function, error expected (a plain text) or nil}.
local function gc(obj) getmetatable(obj).__gc(obj) end
local function full() collectgarbage() collectgarbage() end
local function image4() return g.newImage(white(4, 4)) end
local PIXEL = "vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return c; }"
local SAMPLER = "extern Image o; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return Texel(o, tc); }"
local IN_USE = {
	{"the current canvas", function() local c = g.newCanvas(4, 4) g.setCanvas(c) gc(c) c = nil full() g.rectangle("fill", 0, 0, 2, 2) g.setCanvas() end},
	{"the current shader", function() local s = g.newShader(PIXEL) g.setShader(s) gc(s) s = nil full() g.rectangle("fill", 0, 0, 2, 2) g.setShader() end},
	{"the current font", function() local f = g.newFont(12) g.setFont(f) gc(f) f = nil full() g.print("hello") end},
	{"a batch's image", function() local i = image4() local b = g.newSpriteBatch(i, 4) b:add(0, 0) gc(i) i = nil full() g.draw(b) end},
	{"a mesh's texture", function() local i = image4() local m = g.newMesh(4) m:setTexture(i) gc(i) i = nil full() g.draw(m) end},
	{"a playing video's stream", function()
		local v = g.newVideo("fixtures/c420.ogv") v:play() local s = v:getStream() gc(s) s = nil full() g.draw(v) gc(v) full()
	end},
	{"a lending mesh", function()
		local l = g.newMesh({{"Extra", "float", 1}}, 4) local m = g.newMesh(4) m:attachAttribute("Extra", l) gc(l) l = nil full() g.draw(m)
	end},
	{"a text's font", function() local f = g.newFont(12) local x = g.newText(f, "x") gc(f) f = nil full() x:set("yy") g.draw(x) end},
	{"a particle system's image", function()
		local i = image4() local p = g.newParticleSystem(i, 4) p:emit(4) gc(i) i = nil full() p:update(0.1) g.draw(p)
	end},
	{"a canvas inside its own renderTo", function()
		local c = g.newCanvas(4, 4) c:renderTo(function() gc(c) g.rectangle("fill", 0, 0, 2, 2) end) full() g.rectangle("fill", 0, 0, 2, 2)
	end},
	{"an image sent to a shader", function()
		local i = image4() local s = g.newShader(SAMPLER) s:send("o", i) gc(i) i = nil full()
		g.setShader(s) g.rectangle("fill", 0, 0, 2, 2) g.setShader()
	end},
	{"one of two canvases", function()
		local a, b = g.newCanvas(4, 4), g.newCanvas(4, 4) g.setCanvas(a, b) gc(b) b = nil full() g.rectangle("fill", 0, 0, 2, 2) g.setCanvas()
	end},
	{"a fallback font", function() local f1, f2 = g.newFont(10), g.newFont(12) f1:setFallbacks(f2) gc(f2) f2 = nil full() g.setFont(f1) g.print("h\195\169") end},
	{"a particle system's quad", function()
		local q = g.newQuad(0, 0, 1, 1, 4, 4) local p = g.newParticleSystem(image4(), 4) p:setQuads(q) gc(q) q = nil full()
		p:emit(4) p:update(0.1) g.draw(p)
	end},
	{"the original of a clone", function() local p = g.newParticleSystem(image4(), 4) local c = p:clone() gc(p) full() c:emit(2) c:update(0.1) g.draw(c) end},
	{"a canvas drawn to itself", function() local c = g.newCanvas(4, 4) g.setCanvas(c) g.draw(c) end, "Cannot draw a Canvas to itself."},
	{"meshes lending each other", function()
		local a, b = g.newMesh(4), g.newMesh(4) a:attachAttribute("VertexPosition", b) b:attachAttribute("VertexPosition", a)
	end, "Cannot attach a Mesh which has attached Meshes of its own."},
	{"an error inside stencil", function() g.stencil(function() error("in stencil", 0) end) end, "in stencil"},
	{"renderTo inside renderTo", function() local c = g.newCanvas(4, 4) c:renderTo(function() c:renderTo(function() g.clear(255, 0, 0) end) end) end},
	{"a batch grown past its lender", function()
		local b = g.newSpriteBatch(image4(), 2) b:attachAttribute("VertexColor", g.newMesh({{"VertexColor", "byte", 4}}, 8))
		b:add(0, 0) b:setBufferSize(100) g.draw(b)
	end, "attached to this SpriteBatch has too few vertices"},
}

frames[#frames + 1] = function()
	-- Released first (with careless arguments, so the later calls hit a
	-- released object), then every method again, and the module functions
	-- given the released objects.
	local gone = objects()
	local names, goneExtra = list(gone)
	t.ok("release swept", function()
		for _, name in ipairs(names) do
			local obj = gone[name]
			local release = getmetatable(obj).__gc
			if not NOT_SWEPT[name] then sweep.fn(name .. ":__gc", function(...) return release(obj, ...) end, goneExtra) end
		end
	end)
	t.ok("released objects' methods swept", function() sweepMethods(gone, goneExtra) end)
	t.ok("the module given released objects", function()
		sweep.module("graphics", g, nil, goneExtra)
		tidy()
	end)
	t.ok("calls past their leading arguments given released objects", function()
		for _, c in ipairs(leads(objects())) do
			if not c.shape then after(c[1], c[2], c[3], goneExtra) end
			tidy()
		end
	end)
	t.cases("objects released while in use", IN_USE, function(c)
		local ok, err = pcall(c[2])
		tidy()
		if c[3] then return not ok and tostring(err):find(c[3], 1, true) ~= nil, true end
		return ok and true or tostring(err), true
	end)
	drawsStill("drawn after the releases")
end

-- Settings that reach the edges of each window flag.
local MODES = {
	{64, 64, {display = 2 ^ 31}}, {64, 64, {display = -2 ^ 31}}, {64, 64, {display = 0 / 0}},
	{64, 64, {msaa = 2 ^ 31}}, {64, 64, {msaa = -1}}, {64, 64, {minwidth = 2 ^ 31, minheight = -2 ^ 31}},
	{64, 64, {minwidth = 1e9, resizable = true}}, {64, 64, {x = 0 / 0, y = math.huge}}, {64, 64, {x = -2 ^ 31, y = 2 ^ 53}},
	{64, 64, {fullscreen = true, fullscreentype = "exclusive"}}, {64, 64, {fullscreen = true, fullscreentype = "nope"}},
	{64, 64, {fullscreentype = 5}}, {64, 64, {[1] = true}}, {64, 64, {vsync = "no", highdpi = {}, borderless = 0}},
	{0, 0}, {-1, -1}, {0 / 0, 0 / 0}, {2 ^ 31, 2 ^ 31}, {65536, 65536}, {1, 1e9},
}

frames[#frames + 1] = function()
	-- The window remade: the objects live on into each new context.
	t.ok("the window remade with careless arguments", function()
		sweep.fn("window.setMode", window.setMode, extra)
		after("window.setMode 64 64", window.setMode, {64, 64}, extra)
		for _, m in ipairs(MODES) do pcall(window.setMode, unpack(m, 1, 3)) end
		sweep.fn("window.setFullscreen", window.setFullscreen, extra)
		after("window.setFullscreen on", window.setFullscreen, {true}, extra)
	end)
	window.setFullscreen(false)
	t.eq("the window back to its size", window.setMode(64, 64), true)
	tidy()
	drawsStill("drawn in the remade window")
end

frames[#frames + 1] = function()
	-- Last, with the window closed: the same calls without a context, in this
	-- frame (no window, no more frames to draw).
	local width = plainFont:getWidth("Hello")
	t.ok("the window closed with careless arguments", function()
		sweep.fn("window.close", window.close, extra)
		t.eq("a font measures without a context", plainFont:getWidth("Hello"), width)
		t.eq("closed", window.isOpen(), false)
		sweep.module("window", window, {setMode = true, setFullscreen = true}, extra)
		sweep.module("graphics", g, nil, extra)
		sweepMethods(o, extra)
		for _, c in ipairs(leads(o)) do
			if not c.shape then after(c[1], c[2], c[3], extra) end
			tidy()
		end
	end)
	t.eq("no C++ exception got past the bindings", sweep.faults, {})
	print(("%d careless calls"):format(sweep.calls))
	t.done()
end

t.frames(frames)
