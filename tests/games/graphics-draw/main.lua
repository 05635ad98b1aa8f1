-- What dido.graphics puts on the screen, read back with newScreenshot inside
-- dido.draw: fills, blending, the scissor, the stencil, the transform, lines
-- and the current shader.
local t = require("testing")
local g = dido.graphics
local px = t.pixel

local frames = {}

-- Each frame clears, draws one scene and checks it.
frames[#frames + 1] = function()
	t.eq("a window set up the context", g.isCreated(), true)
	t.eq("the screen size", {g.getDimensions()}, {64, 48})
	local es = os.getenv("DIDO_GRAPHICS_USE_OPENGLES") == "1"
	local name, version = g.getRendererInfo()
	t.eq("the context asked for", name, es and "OpenGL ES" or "OpenGL")
	t.truthy("version text: " .. version, version:match(es and "^OpenGL ES 3" or "^%d"))

	g.clear(0, 0, 255)
	g.setColor(255, 0, 0)
	g.rectangle("fill", 8, 4, 16, 8)
	local shot = t.screenshot("fill")
	t.color("inside the rectangle", px(shot, 10, 6), {255, 0, 0, 255})
	t.color("the top-left corner is the origin", px(shot, 8, 4), {255, 0, 0, 255})
	t.color("outside it, the clear colour", px(shot, 7, 4), {0, 0, 255, 255})
	t.color("right of it", px(shot, 24, 6), {0, 0, 255, 255})
	t.color("below it: y grows downward", px(shot, 10, 12), {0, 0, 255, 255})
	t.eq("opaque screenshot", px(shot, 40, 40)[4], 255)
	t.eq("one draw so far", g.getStats().drawcalls, 1)
end

frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	-- The blend modes over a grey ground, against values computed here.
	local ground = {128, 128, 128}
	local src = {255, 64, 0, 128}
	local a = src[4] / 255
	local cases = {
		{"alpha", "alphamultiply", function(d, s) return s * a + d * (1 - a) end},
		{"add", "alphamultiply", function(d, s) return math.min(255, d + s * a) end},
		{"subtract", "alphamultiply", function(d, s) return math.max(0, d - s * a) end},
		{"multiply", "premultiplied", function(d, s) return d * s / 255 end},
		{"replace", "premultiplied", function(d, s) return s end},
		{"lighten", "premultiplied", function(d, s) return math.max(d, s) end},
		{"darken", "premultiplied", function(d, s) return math.min(d, s) end},
		{"screen", "premultiplied", function(d, s) return s + d * (1 - s / 255) end},
	}
	for i, c in ipairs(cases) do
		local x = (i - 1) * 8
		g.setBlendMode("alpha")
		g.setColor(ground)
		g.rectangle("fill", x, 0, 8, 8)
		g.setBlendMode(c[1], c[2])
		g.setColor(src)
		g.rectangle("fill", x, 0, 8, 8)
	end
	g.setBlendMode("alpha")
	local shot = t.screenshot("blend")
	for i, c in ipairs(cases) do
		local want = {}
		for k = 1, 3 do want[k] = c[3](ground[k], src[k]) end
		want[4] = 255
		t.color("blend " .. c[1], px(shot, (i - 1) * 8 + 4, 4), want, 2)
	end
end

frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	g.setScissor(10, 10, 4, 4)
	g.rectangle("fill", 0, 0, 64, 48)
	g.setScissor()

	-- Colour only where the stencil holds a circle.
	g.stencil(function() g.circle("fill", 40, 24, 6) end)
	g.setStencilTest("greater", 0)
	g.setColor(0, 255, 0)
	g.rectangle("fill", 30, 14, 20, 20)
	g.setStencilTest()

	local shot = t.screenshot("scissor-stencil")
	t.color("inside the scissor", px(shot, 11, 11), {255, 255, 255, 255})
	t.color("outside the scissor", px(shot, 9, 11), {0, 0, 0, 255})
	t.color("outside the scissor, right", px(shot, 14, 11), {0, 0, 0, 255})
	t.color("inside the stencil circle", px(shot, 40, 24), {0, 255, 0, 255})
	t.color("in the square, outside the circle", px(shot, 31, 15), {0, 0, 0, 255})
end

frames[#frames + 1] = function()
	-- The scissor over a push of everything and a canvas: the one set
	-- inside goes with the pop, and a canvas takes the box as it is.
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	local canvas = g.newCanvas(64, 48)
	g.setScissor(10, 10, 4, 4)
	g.push("all")
	g.setScissor(30, 30, 4, 4)
	g.setCanvas(canvas)
	g.clear(0, 0, 0, 255)
	g.rectangle("fill", 0, 0, 64, 48)
	g.setCanvas()
	g.setScissor(40, 2, 4, 4)
	g.pop()
	t.eq("the scissor pushed comes back", {g.getScissor()}, {10, 10, 4, 4})
	g.rectangle("fill", 0, 0, 64, 48)
	g.setScissor()
	local inside = canvas:newImageData()
	t.color("the canvas drew inside its box", {inside:getPixel(31, 31)}, {255, 255, 255, 255})
	t.color("and not above it (the clear keeps to it too)", {inside:getPixel(31, 28)}, {0, 0, 0, 0})
	local shot = t.screenshot("scissor-push")
	t.color("the box restored", px(shot, 11, 11), {255, 255, 255, 255})
	t.color("not the box set inside", px(shot, 31, 31), {0, 0, 0, 255})
	t.color("nor the last before the pop", px(shot, 41, 3), {0, 0, 0, 255})
end

frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	-- A 1-pixel point moved by the transform.
	g.push()
	g.translate(20, 10)
	g.scale(2)
	g.rectangle("fill", 1, 1, 1, 1)
	g.pop()
	g.push()
	g.translate(40, 30)
	g.rotate(math.pi / 2)
	g.rectangle("fill", 0, 0, 4, 1)
	g.pop()

	-- A rough 1-pixel line between pixel centres.
	g.setLineStyle("rough")
	g.setLineWidth(1)
	g.line(0.5, 40.5, 20.5, 40.5)

	local shot = t.screenshot("transform")
	t.color("translate and scale", px(shot, 23, 13), {255, 255, 255, 255})
	t.color("scaled to two pixels", px(shot, 22, 12), {255, 255, 255, 255})
	t.color("not at the untransformed place", px(shot, 1, 1), {0, 0, 0, 255})
	t.color("rotated a quarter turn: down from 40,30", px(shot, 39, 32), {255, 255, 255, 255})
	t.color("the line", px(shot, 10, 40), {255, 255, 255, 255})
	t.color("above the line", px(shot, 10, 38), {0, 0, 0, 255})
end

frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	-- A shader of the game's own: every pixel green whatever the colour.
	local shader = g.newShader([[
		extern number level;
		vec4 effect(vec4 color, Image tex, vec2 tc, vec2 sc) { return vec4(0.0, level, 0.0, 1.0); }
	]])
	shader:send("level", 1.0)
	g.setShader(shader)
	t.eq("getShader", g.getShader(), shader)
	g.setColor(255, 0, 0)
	g.rectangle("fill", 0, 0, 10, 10)
	g.setShader()
	t.eq("back to the default", g.getShader(), nil)
	g.rectangle("fill", 20, 0, 10, 10)

	local shot = t.screenshot("shader")
	t.color("drawn with the game's shader", px(shot, 5, 5), {0, 255, 0, 255})
	t.color("drawn with the default one", px(shot, 25, 5), {255, 0, 0, 255})

	t.errors("a shader that does not compile", function()
		g.newShader("vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return nope; }")
	end, "Cannot compile pixel shader code", true)
	t.errors("an unknown uniform", function() shader:send("missing", 1) end,
		"Shader uniform 'missing' does not exist.", true)
	t.eq("extern variable", {shader:getExternVariable("level")}, {"float", 1, 1})
	t.eq("an absent one", {shader:getExternVariable("none")}, {nil, nil, nil})
end

local function lit(shot, x0, y0, x1, y1)
	return (t.ink(shot, x0, y0, x1, y1))
end

frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	g.circle("fill", 12, 12, 10)
	g.ellipse("fill", 44, 10, 12, 6)
	g.arc("fill", 12, 36, 10, 0, math.pi / 2)
	g.rectangle("fill", 30, 22, 30, 20, 5)
	g.setColor(255, 0, 0)
	g.rectangle("fill", 0, 0, 64, 1)
	local shot = t.screenshot("shapes")
	-- Areas within a few percent: edges are sampled at pixel centres.
	t.near("circle area", lit(shot, 0, 1, 23, 23), math.pi * 100, 314 * 0.06)
	t.near("ellipse area", lit(shot, 31, 3, 63, 17), math.pi * 72, 226 * 0.08)
	t.near("pie quarter area", lit(shot, 0, 25, 23, 47), math.pi * 100 / 4, 78 * 0.12)
	t.near("rounded rectangle area", lit(shot, 29, 21, 63, 47), 600 - (4 - math.pi) * 25, 578 * 0.04)
	t.color("the top row is row 0", px(shot, 30, 0), {255, 0, 0, 255})
	t.color("and only row 0", px(shot, 30, 47), {0, 0, 0, 255})
end

-- Circles of different point counts one after another: each has its own
-- polygon's area, also a count drawn again after another.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	-- Two a row; the last has more points than are kept between circles.
	local counts = {3, 40, 3, 1500}
	local function box(i)
		return ((i - 1) % 2) * 28, math.floor((i - 1) / 2) * 24
	end
	for i, n in ipairs(counts) do
		local x, y = box(i)
		g.circle("fill", x + 12, y + 12, 10, n)
	end
	local shot = t.screenshot("circle-counts")
	for i, n in ipairs(counts) do
		local x, y = box(i)
		local area = n / 2 * 100 * math.sin(2 * math.pi / n)
		t.near(("circle %d, of %d points"):format(i, n), lit(shot, x, y, x + 23, y + 23), area, area * 0.1)
	end
end

-- Lines reuse their working arrays: a short smooth line after a long one
-- draws nothing of the long one's (its last fringe quads stay empty), also
-- after one so long that its arrays are given back.
frames[#frames + 1] = function()
	g.setLineStyle("smooth")
	g.setLineWidth(2)
	for _, join in ipairs({"none", "miter", "bevel"}) do
		g.setLineJoin(join)
		g.clear(0, 0, 0)
		local long = {}
		for i = 0, join == "miter" and 70000 or 40 do
			long[#long + 1] = 2 + (i % 41) * 1.5
			long[#long + 1] = 4 + (i % 2) * 10
		end
		g.line(long)
		g.clear(0, 0, 0)
		g.line(20, 40, 40, 44, 50, 40)
		local shot = t.screenshot("line-after-line-" .. join)
		t.eq(join .. " join: nothing outside the short line", lit(shot, 0, 0, 63, 34), 0)
		t.truthy(join .. " join: the short line is drawn", lit(shot, 18, 36, 52, 47) > 20)
	end
	g.setLineJoin("miter")
	g.setLineWidth(1)
end

-- A zig-zag in each join, and lines that turn straight back or repeat a
-- point: every lit pixel stays near the path, and the path has no holes.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	g.setLineWidth(3)
	g.setLineStyle("rough")
	for i, join in ipairs({"none", "miter", "bevel"}) do
		g.setLineJoin(join)
		local y = (i - 1) * 16
		g.line(4, y + 4, 14, y + 12, 24, y + 4, 34, y + 12)
	end
	g.setLineJoin("miter")
	g.line(40, 4, 60, 4, 44, 4)
	g.line(40, 20, 40, 20, 60, 20, 60, 20)
	local shot = t.screenshot("joins")
	for i = 1, 3 do
		local y = (i - 1) * 16
		t.eq("join " .. i .. ": no spikes outside the band", lit(shot, 0, y + 14, 39, y + 15) + lit(shot, 36, y, 39, y + 15), 0)
		t.color("join " .. i .. ": the middle corner is drawn", px(shot, 14, y + 11), {255, 255, 255, 255})
		t.color("join " .. i .. ": a segment is drawn", px(shot, 9, y + 8), {255, 255, 255, 255})
	end
	t.color("turned back", px(shot, 50, 4), {255, 255, 255, 255})
	t.eq("turned back without a spike", lit(shot, 40, 8, 63, 15), 0)
	t.color("repeated points", px(shot, 50, 20), {255, 255, 255, 255})
	g.setLineWidth(1)
	g.setLineStyle("smooth")
end

-- The forms a drawing call's arguments take: what is left out or nil takes
-- its default (sy that of sx), a numeric string counts as a number, and a
-- colour is numbers or one table.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local d = dido.image.newImageData(4, 4)
	d:mapPixel(function() return 255, 255, 255, 255 end)
	local img = g.newImage(d)
	local quad = g.newQuad(0, 0, 2, 2, 4, 4)
	g.setColor(255, 255, 255)
	g.draw(img, 0, 0, 0, 2)
	g.draw(img, 10, 0, 0, 2, nil)
	g.draw(img, 20, 0, nil, nil, 3)
	g.draw(img, quad, 30, 0, 0, 3)
	g.draw(img, quad, 40, 0, 0, 1, 1, 0, 0, 0, 0)
	g.setColor("255", 0, 0)
	g.rectangle("fill", 0, 20, 4, 4)
	g.setColor({0, 255, 0})
	g.circle("fill", 12, 22, 2)
	local shot = t.screenshot("arguments")
	local sizes = {
		{"sy takes sx", 0, 8 * 8},
		{"a nil sy takes sx", 10, 8 * 8},
		{"nil angle and sx take their defaults", 20, 4 * 12},
		{"a quad, sy taking sx", 30, 6 * 6},
		{"a quad with all nine numbers", 40, 2 * 2},
	}
	for _, c in ipairs(sizes) do
		t.eq(c[1], lit(shot, c[2], 0, c[2] + 9, 15), c[3])
	end
	t.color("a colour from a numeric string", px(shot, 1, 21), {255, 0, 0, 255})
	t.color("a colour from a table", px(shot, 12, 22), {0, 255, 0, 255})
	g.setColor(255, 255, 255)

	local errors = {
		{"a colour of a word", function() g.setColor("red", 0, 0) end, "bad argument #1 to 'setColor' (number expected, got string)"},
		{"no colour", function() g.setColor() end, "bad argument #1 to 'setColor' (number expected, got no value)"},
		{"a colour's missing blue", function() g.setColor(1, 2) end, "bad argument #3 to 'setColor' (number expected, got no value)"},
		{"a table colour's missing blue", function() g.setColor({1, 2}) end, "number expected, got nil"},
		{"a position of a word", function() g.draw(img, "left") end, "bad argument #2 to 'draw' (number expected, got string)"},
		{"a quad's position of a word", function() g.draw(img, quad, 1, "top") end, "bad argument #4 to 'draw' (number expected, got string)"},
		{"a quad needs a texture", function() g.draw(quad, quad) end, "bad argument #1 to 'draw' (Texture expected, got Quad)"},
		{"a quad is no drawable", function() g.draw(quad, 0, 0) end, "bad argument #1 to 'draw' (Drawable expected, got Quad)"},
		{"a draw mode in capitals", function() g.circle("FILL", 0, 0, 1) end, "Invalid draw mode: FILL"},
		{"a draw mode cut short", function() g.rectangle("fil", 0, 0, 1, 1) end, "Invalid draw mode: fil"},
		{"a draw mode of a number", function() g.ellipse(1, 0, 0, 1) end, "Invalid draw mode: 1"},
		{"a draw mode of nothing", function() g.polygon(nil, 0, 0, 1, 0, 1, 1) end, "bad argument #1 to 'polygon' (string expected, got nil)"},
	}
	for _, c in ipairs(errors) do
		t.errors(c[1], c[2], c[3], true)
	end
end

-- A shader's extern values follow what is sent each frame.
local tint
frames[#frames + 1] = function()
	tint = g.newShader([[
		extern vec3 tint;
		vec4 effect(vec4 color, Image tex, vec2 tc, vec2 sc) { return vec4(tint, 1.0); }
	]])
	tint:sendColor("tint", {255, 0, 0})
	g.setShader(tint)
	g.rectangle("fill", 0, 0, 8, 8)
	g.setShader()
	t.color("first value", px(t.screenshot("tint-1"), 4, 4), {255, 0, 0, 255})
end
frames[#frames + 1] = function()
	tint:send("tint", {0, 0, 1})
	g.setShader(tint)
	g.rectangle("fill", 0, 0, 8, 8)
	g.setShader()
	t.color("the next frame's value", px(t.screenshot("tint-2"), 4, 4), {0, 0, 255, 255})
end

t.frames(frames)
