-- Consecutive draws of one texture reach GL as one draw; everything that would
-- change their result sends them first, so what is on the screen is what the
-- draws one by one would give. Read back with screenshots (and a canvas's
-- pixels), in the order the game drew.
local t = require("testing")
local g = dido.graphics
local px = t.pixel

local function solid(r, gr, b, w, h)
	local d = dido.image.newImageData(w or 4, h or 4)
	d:mapPixel(function() return r, gr, b, 255 end)
	local img = g.newImage(d)
	img:setFilter("nearest", "nearest")
	return img, d
end

-- An image font whose one glyph "a" is a 4 x 4 block of that colour.
local function blockGlyphFont(r, gr, b)
	local sheet = dido.image.newImageData(6, 4)
	sheet:mapPixel(function(x)
		if x == 0 or x == 5 then return 255, 0, 255, 255 end
		return r, gr, b, 255
	end)
	local font = g.newImageFont(sheet, "a")
	font:setFilter("nearest", "nearest")
	return font
end
local blockFont = blockGlyphFont(0, 255, 0)
local white = solid(255, 255, 255)
local other = solid(255, 255, 255)
local RED, GREEN, BLUE, BLACK = {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}

-- Each case {name, x, y, colour}: the pixel at x, y of the screenshot.
local function colors(shot, cases)
	for _, c in ipairs(cases) do
		t.color(c[1], px(shot, c[2], c[3]), c[4])
	end
end

-- The GL draws fn makes. The count includes the run still gathered, as the
-- draws it goes out as: a blend mode set and put back first sends what was
-- gathered before, so fn's draws start a run of their own.
local function draws(fn)
	local blend, alpha = g.getBlendMode()
	g.setBlendMode(blend == "add" and "alpha" or "add")
	g.setBlendMode(blend, alpha)
	local before = g.getStats().drawcalls
	fn()
	return g.getStats().drawcalls - before
end

local frames = {}

-- Draws of one texture merge, each keeping its colour and transform; a run
-- of another texture is a draw of its own.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local colors = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 64, 32}, {255, 255, 255}}
	t.eq("eight draws of one texture, one GL draw", draws(function()
		for i, c in ipairs(colors) do
			g.setColor(c)
			g.draw(white, (i - 1) * 8, 0)
		end
	end), 1)
	g.setColor(255, 255, 255)
	t.eq("runs of two textures: A A B B A", draws(function()
		g.draw(white, 0, 8)
		g.draw(white, 8, 8)
		g.draw(other, 16, 8)
		g.draw(other, 24, 8)
		g.draw(white, 32, 8)
	end), 3)
	-- A colour the vertices' bytes cannot give exactly rides in the vertices
	-- as floats, and so does printed text in another colour: one GL draw.
	t.eq("a colour between two bytes: one GL draw", draws(function()
		g.setColor(255, 255, 255)
		g.draw(white, 40, 32)
		g.setColor(100.5, 0, 0)
		g.draw(white, 44, 32)
		g.setColor(255, 255, 255)
		g.draw(white, 48, 32)
	end), 1)
	g.setFont(blockFont)
	t.eq("text in two colours: one GL draw", draws(function()
		g.setColor(128, 255, 255)
		g.print("a", 52, 32)
		g.setColor(255, 128, 255)
		g.print("a", 56, 32)
	end), 1)
	g.setColor(255, 255, 255)
	-- Transforms of every kind, from the stack and from the draw itself.
	g.push()
	g.translate(40, 16)
	g.draw(white, 0, 0, math.pi / 2, 2, 1) -- covers x 36..39, y 16..23
	g.scale(2)
	g.draw(white, 4, 4, 0, 1, 1, 2, 2) -- covers x 44..51, y 20..27
	g.pop()
	g.draw(white, 4, 24, 0, 1, 1, 0, 0, 1, 0) -- sheared along x: row 27 spans x 7..10
	local shot = t.screenshot("merged")
	for i, c in ipairs(colors) do
		t.color("draw " .. i .. " in its own colour", px(shot, (i - 1) * 8 + 1, 1), {c[1], c[2], c[3], 255})
		t.color("nothing between draws " .. i, px(shot, (i - 1) * 8 + 5, 1), BLACK)
	end
	for i = 0, 4 do
		t.color("run sprite " .. i, px(shot, i * 8 + 2, 10), {255, 255, 255, 255})
	end
	t.color("the colour between two bytes", px(shot, 45, 33), {100, 0, 0, 255}, 1)
	t.color("white again after it", px(shot, 49, 33), {255, 255, 255, 255})
	t.color("text in the first colour", px(shot, 53, 33), {0, 255, 0, 255})
	t.color("text in the second colour", px(shot, 57, 33), {0, 128, 0, 255})
	t.color("rotated a quarter turn and stretched", px(shot, 37, 22), {255, 255, 255, 255})
	t.color("rotated: nothing to the right of x", px(shot, 41, 22), BLACK)
	t.color("scaled twice from the stack, origin offset", px(shot, 50, 26), {255, 255, 255, 255})
	t.color("scaled: nothing past its corner", px(shot, 52, 28), BLACK)
	t.color("sheared: the last row moved right", px(shot, 10, 27), {255, 255, 255, 255})
	t.color("sheared: the first row did not", px(shot, 8, 24), BLACK)
end

-- Shapes gather too: fills, rough and smooth lines and points of any colours
-- in one run, each as drawn alone; an image (another texture) or a new point
-- size send them first.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setLineStyle("rough")
	t.eq("rectangles, a circle, an arc, a polygon and rough lines in three colours: one GL draw", draws(function()
		g.setColor(255, 0, 0)
		g.rectangle("fill", 0, 0, 4, 4)
		g.rectangle("line", 6.5, 0.5, 4, 4)
		g.setColor(0, 255, 0)
		g.circle("fill", 16, 2, 2, 8)
		g.arc("fill", 22, 2, 3, 0, math.pi / 2)
		g.setColor(0, 0, 255)
		g.polygon("fill", 26, 0, 30, 0, 30, 4)
		g.line(32, 2, 40, 2)
	end), 1)
	t.eq("an image between shapes: three GL draws", draws(function()
		g.setColor(255, 255, 255)
		g.rectangle("fill", 0, 8, 4, 4)
		g.draw(other, 4, 8)
		g.rectangle("fill", 8, 8, 4, 4)
	end), 3)
	g.setLineStyle("smooth")
	g.setLineWidth(2)
	t.eq("a smooth line after a rectangle of its colour: one GL draw", draws(function()
		g.setColor(255, 255, 0)
		g.rectangle("fill", 0, 16, 4, 4)
		g.line(6, 18, 14, 18)
		g.rectangle("fill", 16, 16, 4, 4)
	end), 1)
	t.eq("a smooth line in another colour: one GL draw", draws(function()
		g.setColor(0, 255, 255)
		g.line(22, 18, 30, 18)
		g.setColor(255, 0, 255)
		g.line(32, 18, 40, 18)
	end), 1)
	g.setLineJoin("none")
	t.eq("smooth lines without joins between shapes of their colour: one GL draw", draws(function()
		g.setColor(255, 128, 0)
		g.rectangle("fill", 44, 16, 4, 4)
		g.line(50, 17, 56, 17, 56, 22)
		g.rectangle("line", 44, 24, 6, 6)
		g.rectangle("fill", 58, 16, 4, 4)
	end), 1)
	g.setLineJoin("miter")
	g.setLineWidth(1)
	g.setColor(255, 255, 255)
	t.eq("points, then a new point size: two GL draws", draws(function()
		g.points(0.5, 24.5, 2.5, 24.5)
		g.points({{4.5, 24.5, 255, 0, 0, 255}})
		g.setPointSize(3)
		g.points(8.5, 25.5)
		g.setPointSize(1)
	end), 2)
	local shot = t.screenshot("shapes")
	colors(shot, {
		{"filled rectangle", 1, 1, RED},
		{"outlined rectangle: its edge", 6, 2, RED},
		{"outlined rectangle: inside", 8, 2, BLACK},
		{"circle", 16, 2, GREEN},
		{"arc", 23, 3, GREEN},
		{"polygon", 29, 1, BLUE},
		{"rough line", 35, 2, BLUE},
		{"rectangle before the image", 1, 9, {255, 255, 255, 255}},
		{"the image", 5, 9, {255, 255, 255, 255}},
		{"rectangle after it", 9, 9, {255, 255, 255, 255}},
		{"rectangle before the smooth line", 1, 17, {255, 255, 0, 255}},
		{"the smooth line's core", 9, 17, {255, 255, 0, 255}},
		{"rectangle after it", 17, 17, {255, 255, 0, 255}},
		{"smooth line in the first colour", 25, 17, {0, 255, 255, 255}},
		{"smooth line in the second", 35, 17, {255, 0, 255, 255}},
		{"rectangle before the lines without joins", 45, 17, {255, 128, 0, 255}},
		{"a line without joins: its first segment", 52, 17, {255, 128, 0, 255}},
		{"a line without joins: its second segment", 56, 20, {255, 128, 0, 255}},
		{"an outline without joins: its edge", 44, 27, {255, 128, 0, 255}},
		{"an outline without joins: inside", 47, 27, BLACK},
		{"rectangle after the lines without joins", 59, 17, {255, 128, 0, 255}},
		{"a point", 0, 24, {255, 255, 255, 255}},
		{"a point of its own colour", 4, 24, RED},
		{"the larger point", 9, 26, {255, 255, 255, 255}},
	})
end

-- Prints reuse what the last one read of its text: fewer pieces, more
-- pieces and a plain text after coloured ones each keep their own colours.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setFont(blockGlyphFont(255, 255, 255))
	g.setColor(255, 255, 255)
	g.print({{255, 0, 0}, "a", {0, 255, 0}, "a", {0, 0, 255}, "a"}, 0, 0)
	g.print("aa", 0, 8)
	g.print({{0, 0, 255}, "a", {255, 0, 0}, "a"}, 0, 16)
	g.printf({{0, 255, 0}, "a"}, 0, 24, 20)
	local shot = t.screenshot("print-pieces")
	colors(shot, {
		{"three pieces: the first", 1, 1, RED},
		{"three pieces: the second", 5, 1, GREEN},
		{"three pieces: the third", 9, 1, BLUE},
		{"plain text after them: white", 1, 9, {255, 255, 255, 255}},
		{"plain text: its second glyph white too", 5, 9, {255, 255, 255, 255}},
		{"two pieces: the first", 1, 17, BLUE},
		{"two pieces: the second", 5, 17, RED},
		{"printf of one piece", 1, 25, GREEN},
		{"nothing left of the longer text before", 9, 17, BLACK},
	})
end

-- More draws than one gathered draw holds: the rest go out in another.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local n = draws(function()
		for i = 1, 4099 do
			g.draw(white, (i % 16) * 4, math.floor(i / 16) % 11 * 4)
		end
		g.setColor(0, 255, 0)
		g.draw(white, 60, 44)
		g.setColor(255, 255, 255)
	end)
	t.eq("4100 draws, two GL draws", n, 2)
	local shot = t.screenshot("many")
	t.color("one of the first ones", px(shot, 1, 1), {255, 255, 255, 255})
	t.color("the last one", px(shot, 61, 45), GREEN)
end

-- A uniform of each kind sent, or a shader made current, between two draws.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local cases = {
		{"float", "extern number v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return vec4(v, 0.0, 0.0, 1.0); }",
			1, 0.5, {255, 0, 0, 255}, {128, 0, 0, 255}},
		{"vector", "extern vec4 v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return v; }",
			{1, 0, 0, 1}, {0, 1, 0, 1}, RED, GREEN},
		{"int", "extern int v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return vec4(0.0, float(v) / 2.0, 0.0, 1.0); }",
			2, 1, GREEN, {0, 128, 0, 255}},
		{"bool", "extern bool v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return v ? vec4(1.0) : vec4(0.0, 0.0, 1.0, 1.0); }",
			true, false, {255, 255, 255, 255}, BLUE},
		{"matrix", "extern mat2 v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return vec4(v[0][0], v[1][1], 0.0, 1.0); }",
			{{1, 0}, {0, 0}}, {{0, 0}, {0, 1}}, RED, GREEN},
		{"texture", "extern Image v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return Texel(v, tc); }",
			solid(255, 0, 0), solid(0, 0, 255), RED, BLUE},
	}
	for i, c in ipairs(cases) do
		local shader = g.newShader(c[2])
		local y = (i - 1) * 6
		g.setShader(shader)
		shader:send("v", c[3])
		g.draw(white, 0, y)
		shader:send("v", c[4])
		g.draw(white, 8, y)
		g.setShader()
		g.draw(white, 16, y)
		g.setShader(shader)
		g.draw(white, 24, y)
		g.setShader()
	end
	local shot = t.screenshot("send")
	for i, c in ipairs(cases) do
		local y = (i - 1) * 6 + 1
		t.color(c[1] .. ": the first value", px(shot, 1, y), c[5])
		t.color(c[1] .. ": the value sent after the first draw", px(shot, 9, y), c[6])
		t.color(c[1] .. ": the default shader again", px(shot, 17, y), {255, 255, 255, 255})
		t.color(c[1] .. ": the game's shader current again", px(shot, 25, y), c[6])
	end
end

-- A value a shader holds already, sent again between draws, ends no run; a
-- new one still reaches it, also after a run of the same.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local shader = g.newShader("extern vec4 v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return v; }")
	g.setShader(shader)
	shader:send("v", {1, 0, 0, 1})
	t.eq("an unchanged value between 500 draws: one GL draw", draws(function()
		for i = 1, 500 do
			g.draw(white, (i % 10) * 4, 0)
			shader:send("v", {1, 0, 0, 1})
		end
	end), 1)
	shader:send("v", {0, 1, 0, 1})
	g.draw(white, 0, 8)
	shader:send("v", {0, 1, 0, 1})
	g.draw(white, 8, 8)
	shader:send("v", {1, 0, 0, 1})
	g.draw(white, 16, 8)
	g.setShader()
	local shot = t.screenshot("send-unchanged")
	t.color("the value before the run", px(shot, 1, 1), RED)
	t.color("a new value", px(shot, 1, 9), GREEN)
	t.color("that value again", px(shot, 9, 9), GREEN)
	t.color("the first value back", px(shot, 17, 9), RED)
end

-- Uniforms sent to shaders that are not current, and a shader made, between
-- two draws leave what is gathered alone; the values still reach the shaders.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local idle = g.newShader("extern number v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return vec4(v, 0.0, 0.0, 1.0); }")
	local textured = g.newShader("extern Image v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return Texel(v, tc); }")
	local current = g.newShader("extern Image v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return Texel(v, tc); }")
	current:send("v", solid(255, 0, 0))
	local blue = solid(0, 0, 255)
	local made
	t.eq("sends to idle shaders and a new shader: one GL draw", draws(function()
		g.draw(white, 0, 0)
		idle:send("v", 0.5)
		textured:send("v", blue)
		made = g.newShader("vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return vec4(0.0, 1.0, 0.0, 1.0); }")
		g.draw(white, 8, 0)
	end), 1)
	g.setShader(current)
	t.eq("an idle shader's texture sent between two draws of another: one GL draw", draws(function()
		g.draw(white, 0, 8)
		textured:send("v", blue)
		idle:send("v", 1)
		g.draw(white, 8, 8)
	end), 1)
	g.setShader(idle)
	g.draw(white, 16, 0)
	g.setShader(textured)
	g.draw(white, 24, 0)
	g.setShader(made)
	g.draw(white, 32, 0)
	g.setShader()
	local shot = t.screenshot("idle-send")
	colors(shot, {
		{"before the sends", 1, 1, {255, 255, 255, 255}},
		{"after the sends", 9, 1, {255, 255, 255, 255}},
		{"the current shader's texture before an idle one's send", 1, 9, RED},
		{"and after it", 9, 9, RED},
		{"the number reached the idle shader", 17, 1, {255, 0, 0, 255}},
		{"the texture reached the idle shader", 25, 1, BLUE},
		{"the shader made between draws works", 33, 1, GREEN},
	})
end

-- Canvas switches and a canvas's pixels read while it is drawn to.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local canvas = g.newCanvas(16, 16)
	g.setColor(255, 0, 0)
	g.draw(white, 0, 0)
	g.setCanvas(canvas)
	g.clear(0, 0, 0, 255)
	g.setColor(0, 255, 0)
	g.draw(white, 0, 0)
	local inside = canvas:newImageData()
	g.draw(white, 4, 0)
	g.setCanvas()
	g.setColor(0, 0, 255)
	g.draw(white, 0, 4)
	canvas:renderTo(function() g.draw(white, 8, 0) end)
	g.setColor(255, 255, 255)
	g.draw(canvas, 20, 0)
	local data = canvas:newImageData()
	local shot = t.screenshot("canvas")
	t.color("read while drawn to: the draw before", px(inside, 1, 1), GREEN)
	t.color("read while drawn to: not the one after", px(inside, 5, 1), BLACK)
	t.color("the canvas got its draws", px(data, 1, 1), GREEN)
	t.color("the canvas: the draw after the read", px(data, 5, 1), GREEN)
	t.color("the canvas: drawn by renderTo", px(data, 9, 1), BLUE)
	t.color("the screen's draw before the switch", px(shot, 1, 1), RED)
	t.color("the screen's draw after it", px(shot, 1, 5), BLUE)
	t.color("the canvas drawn on the screen", px(shot, 21, 1), GREEN)
	t.color("the canvas's renderTo draw on the screen", px(shot, 29, 1), BLUE)
	t.color("nothing of the screen's draws in the canvas", px(data, 1, 5), BLACK)
end

-- Scissor, stencil, colour mask, blend mode and clears between draws.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	g.draw(white, 0, 0, 0, 2)
	g.setScissor(10, 0, 2, 2)
	g.draw(white, 8, 0, 0, 2)
	g.setScissor()
	g.draw(white, 16, 0, 0, 2)

	-- The shape in red: drawn as colour, it would show where the test lets
	-- the white draw through.
	g.draw(white, 0, 10, 0, 2)
	g.stencil(function()
		g.setColor(255, 0, 0)
		g.draw(white, 8, 10)
		g.setColor(255, 255, 255)
	end, "replace", 1, true)
	g.draw(white, 24, 10, 0, 2)
	g.setStencilTest("greater", 0)
	g.draw(white, 8, 10, 0, 2)
	g.setStencilTest()
	g.draw(white, 16, 10, 0, 2)

	g.setColor(255, 0, 0)
	g.draw(white, 0, 20)
	g.setColorMask(false, true, true, true)
	g.setColor(0, 255, 0)
	g.draw(white, 0, 20)
	g.setColorMask()
	g.setColor(255, 0, 0)
	g.draw(white, 4, 20)

	g.setColor(0, 255, 0)
	g.draw(white, 8, 20)
	g.setColor(255, 0, 0, 128)
	g.draw(white, 8, 20)
	g.setBlendMode("add")
	g.setColor(0, 0, 255)
	g.draw(white, 8, 20)
	g.setBlendMode("alpha")
	g.setColor(255, 255, 255)

	local shot = t.screenshot("state")
	t.color("drawn before the scissor", px(shot, 6, 6), {255, 255, 255, 255})
	t.color("cut by the scissor", px(shot, 8, 0), BLACK)
	t.color("inside the scissor", px(shot, 10, 0), {255, 255, 255, 255})
	t.color("drawn after the scissor", px(shot, 22, 6), {255, 255, 255, 255})
	t.color("drawn before the stencil", px(shot, 6, 16), {255, 255, 255, 255})
	t.color("drawn between the stencil and its test", px(shot, 30, 16), {255, 255, 255, 255})
	t.color("kept out by the stencil", px(shot, 14, 16), BLACK)
	t.color("inside the stencil", px(shot, 9, 11), {255, 255, 255, 255})
	t.color("drawn after the stencil test", px(shot, 22, 16), {255, 255, 255, 255})
	t.color("red before the mask, green through it", px(shot, 1, 21), {255, 255, 0, 255})
	t.color("red after the mask", px(shot, 5, 21), RED)
	t.color("red blended over green before the mode, blue added", px(shot, 9, 21), {128, 127, 255, 255})
end

-- Cleared after a draw; then a canvas cleared by the list of colours.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.draw(white, 0, 0)
	g.clear(0, 0, 0)
	g.draw(white, 8, 0)
	local canvas = g.newCanvas(8, 8)
	g.setCanvas(canvas)
	g.draw(white, 0, 0)
	g.clear({0, 0, 255, 255})
	g.draw(white, 4, 0)
	g.setCanvas()
	local cleared = canvas:newImageData()
	local shot = t.screenshot("clear")
	t.color("drawn before the clear: gone", px(shot, 1, 1), BLACK)
	t.color("drawn after the clear", px(shot, 9, 1), {255, 255, 255, 255})
	t.color("a canvas's draw before its clear: gone", px(cleared, 1, 1), BLUE)
	t.color("a canvas's draw after its clear", px(cleared, 5, 1), {255, 255, 255, 255})
end

-- A screenshot mid-frame holds the draws before it and none after.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.draw(white, 0, 0)
	local first = t.screenshot("midframe-1")
	g.draw(white, 8, 0)
	local second = t.screenshot("midframe-2")
	t.color("the first screenshot has the first draw", px(first, 1, 1), {255, 255, 255, 255})
	t.color("and not the second", px(first, 9, 1), BLACK)
	t.color("the second has both", px(second, 9, 1), {255, 255, 255, 255})
end

-- An Image changed after a draw: the draw keeps the pixels it was made with;
-- so do a filter changed after a draw and a texture deleted after one. Once
-- alone, once with another texture's draw between each draw and the change:
-- the run then holds a draw of each texture, and the change still sends it.
for pass, between in ipairs({function() end, function(x, y) g.draw(white, x, y) end}) do
	local also = pass == 1 and "" or ", another texture between"
	frames[#frames + 1] = function()
		g.clear(0, 0, 0)
		local img, data = solid(255, 0, 0)
		g.draw(img, 0, 0)
		between(4, 0)
		data:mapPixel(function() return 0, 255, 0, 255 end)
		img:refresh()
		g.draw(img, 8, 0)

		local checker = dido.image.newImageData(2, 1)
		checker:setPixel(0, 0, 255, 255, 255, 255)
		checker:setPixel(1, 0, 0, 0, 0, 255)
		local sharp = g.newImage(checker)
		sharp:setFilter("nearest", "nearest")
		g.draw(sharp, 0, 8, 0, 8, 4)
		between(40, 8)
		sharp:setFilter("linear", "linear")
		g.draw(sharp, 0, 16, 0, 8, 4)

		-- A quad twice the texture's width: repeated, then clamped.
		local wrapped = g.newImage(checker)
		wrapped:setFilter("nearest", "nearest")
		wrapped:setWrap("repeat", "repeat")
		local wide = g.newQuad(0, 0, 4, 1, 2, 1)
		g.draw(wrapped, wide, 0, 24, 0, 4, 4)
		between(40, 24)
		wrapped:setWrap("clamp", "clamp")
		g.draw(wrapped, wide, 0, 28, 0, 4, 4)

		-- A font's filter changed between two prints of its glyph, four times its size.
		local sheet = dido.image.newImageData(4, 2)
		sheet:mapPixel(function(x)
			if x == 0 or x == 3 then return 255, 0, 255, 255 end
			return x == 1 and 255 or 0, 0, 0, 255
		end)
		local font = g.newImageFont(sheet, "b")
		font:setFilter("nearest", "nearest")
		g.setFont(font)
		g.print("b", 32, 8, 0, 4)
		between(48, 8)
		font:setFilter("linear", "linear")
		g.print("b", 32, 16, 0, 4)

		do
			local gone = solid(0, 0, 255)
			g.draw(gone, 24, 0)
		end
		between(28, 0)
		collectgarbage("collect")
		collectgarbage("collect")

		local shot = t.screenshot(pass == 1 and "changed-after" or "changed-after-another")
		t.color("drawn before the refresh" .. also, px(shot, 1, 1), RED)
		t.color("drawn after it" .. also, px(shot, 9, 1), GREEN)
		t.color("nearest: the white half is white to its edge" .. also, px(shot, 6, 9), {255, 255, 255, 255})
		t.truthy("linear: the edge is blended" .. also, px(shot, 7, 17)[1] < 250)
		t.color("drawn before its Image was collected" .. also, px(shot, 25, 1), BLUE)
		t.color("repeated: the second copy's white" .. also, px(shot, 9, 25), {255, 255, 255, 255})
		t.color("clamped: black past the edge" .. also, px(shot, 9, 29), BLACK)
		t.color("nearest glyph: red to its middle" .. also, px(shot, 35, 9), RED)
		t.truthy("linear glyph: blended at its middle" .. also, px(shot, 35, 17)[1] < 250)
	end
end

-- Writes to textures the gathered draws do not sample (another image's
-- filter, wrap and pixels, a new image or font, a canvas's filter)
-- keep them one draw; a write to a texture their shader samples on another
-- unit sends them first.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local img, data = solid(255, 0, 0)
	local canvas = g.newCanvas(4, 4)
	local n = draws(function()
		g.draw(white, 0, 0)
		img:setFilter("linear", "linear")
		img:setWrap("repeat", "repeat")
		data:mapPixel(function() return 0, 255, 0, 255 end)
		img:refresh()
		g.newImage(data)
		g.newImageFont(dido.image.newImageData(6, 4), "a")
		canvas:setFilter("nearest", "nearest")
		g.draw(white, 8, 0)
	end)
	t.eq("writes to other textures: one draw", n, 1)

	local sampled, pixels = solid(0, 0, 255)
	local shader = g.newShader("extern Image v; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return Texel(v, tc); }")
	shader:send("v", sampled)
	g.setShader(shader)
	g.draw(white, 0, 8)
	pixels:mapPixel(function() return 255, 255, 0, 255 end)
	sampled:refresh()
	g.draw(white, 8, 8)
	g.setShader()
	local shot = t.screenshot("other-textures")
	colors(shot, {
		{"drawn before the other writes", 1, 1, {255, 255, 255, 255}},
		{"drawn after them", 9, 1, {255, 255, 255, 255}},
		{"sampled by the shader before its refresh", 1, 9, BLUE},
		{"after it", 9, 9, {255, 255, 0, 255}},
	})
end

-- Drawables that draw themselves keep their place between gathered draws:
-- red image, the drawable over its right half, blue image over the drawable's
-- right half; one place each.
local green = solid(0, 255, 0)

frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local mesh = g.newMesh({{0, 0, 0, 0, 0, 255, 0}, {8, 0, 1, 0, 0, 255, 0}, {8, 8, 1, 1, 0, 255, 0}, {0, 8, 0, 1, 0, 255, 0}}, "fan")
	local sprites = g.newSpriteBatch(green, 1)
	sprites:add(0, 0, 0, 2)
	local particles = g.newParticleSystem(green, 1)
	particles:setParticleLifetime(100)
	particles:setSizes(2)
	particles:emit(1)
	local text = g.newText(blockFont, "a")
	local drawables = {
		{"mesh", function(x, y) g.draw(mesh, x, y) end},
		{"sprite batch", function(x, y) g.draw(sprites, x, y) end},
		{"particle system", function(x, y) g.draw(particles, x + 4, y + 4) end},
		{"text object", function(x, y) g.draw(text, x, y, 0, 2) end},
		{"printed text", function(x, y)
			g.setFont(blockFont)
			g.print("a", x, y, 0, 2)
		end},
		{"rectangle", function(x, y)
			g.setColor(0, 255, 0)
			g.rectangle("fill", x, y, 8, 8)
		end},
		{"points", function(x, y)
			g.setColor(0, 255, 0)
			g.setPointSize(8)
			g.points(x + 4, y + 4)
			g.setPointSize(1)
		end},
		{"line", function(x, y)
			g.setColor(0, 255, 0)
			g.setLineStyle("rough")
			g.setLineWidth(8)
			g.line(x, y + 4, x + 8, y + 4)
			g.setLineWidth(1)
			g.setLineStyle("smooth")
		end},
	}
	local red, blue = solid(255, 0, 0), solid(0, 0, 255)
	local function place(i)
		return (i - 1) % 2 * 24, math.floor((i - 1) / 2) * 10
	end
	for i, d in ipairs(drawables) do
		local x, y = place(i)
		g.setColor(255, 255, 255)
		g.draw(red, x, y, 0, 2)
		d[2](x + 4, y)
		g.setColor(255, 255, 255)
		g.draw(blue, x + 8, y, 0, 2)
	end
	local shot = t.screenshot("drawables")
	for i, d in ipairs(drawables) do
		local x, y = place(i)
		t.color(d[1] .. ": the image before it, under it", px(shot, x + 1, y + 3), RED)
		t.color(d[1] .. ": drawn over the first image", px(shot, x + 5, y + 3), GREEN)
		t.color(d[1] .. ": under the image after it", px(shot, x + 11, y + 3), BLUE)
	end
end

-- What games draw 500 times a frame costs a handful of GL draws: a debug
-- overlay's fill and smooth outline in another colour, colours computed as
-- fractions, images at half-step alphas.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local cases = {
		{"a fill and its smooth outline in another colour", function(i)
			g.setColor(40, 80, 120)
			g.rectangle("fill", i % 50, 2, 6, 6)
			g.setColor(255, 255, 0)
			g.rectangle("line", i % 50, 2, 6, 6)
		end},
		{"fractional colours", function(i)
			g.setColor(255 * 0.3, 150.5, 20 + i % 7 / 3)
			g.rectangle("fill", i % 50, 12, 4, 4)
		end},
		{"images at half-step alphas", function(i)
			g.setColor(255, 255, 255, 127.5 + i % 4)
			g.draw(white, i % 50, 20)
		end},
	}
	for _, c in ipairs(cases) do
		local n = draws(function()
			for i = 1, 500 do c[2](i) end
		end)
		t.truthy(("%s, 500 times: a handful of GL draws (%d)"):format(c[1], n), n <= 4)
	end
	g.setColor(255, 255, 255)
	local shot = t.screenshot("carried-colours")
	t.color("the fill", px(shot, 52, 5), {40, 80, 120, 255})
	-- The outline lies on the fill's edge, half over its pixels.
	local edge = px(shot, 0, 4)
	t.truthy("its outline over the fill's edge", edge[1] > 100 and edge[3] < 100)
	t.color("a fractional colour", px(shot, 51, 13), {77, 151, 22, 255}, 1)
end

-- States set to the values they hold, and the counts read, between draws
-- end no run: 500 rectangles so are one GL draw, as 500 alone are.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local blend, alpha = g.getBlendMode()
	local r, gr, b, a = g.getColorMask()
	local lineWidth = g.getLineWidth()
	local pointSize = g.getPointSize()
	local sets = {
		{"nothing", function() end},
		{"the blend mode", function() g.setBlendMode(blend, alpha) end},
		{"the colour mask", function() g.setColorMask(r, gr, b, a) end},
		{"no shader", function() g.setShader() end},
		{"no canvas", function() g.setCanvas() end},
		{"no scissor", function() g.setScissor() end},
		{"no stencil test", function() g.setStencilTest() end},
		{"wireframe off", function() g.setWireframe(false) end},
		{"the point size", function() g.setPointSize(pointSize) end},
		{"the line width", function() g.setLineWidth(lineWidth) end},
		{"the colour", function() g.setColor(g.getColor()) end},
		{"the counts read", function() g.getStats() end},
	}
	for _, set in ipairs(sets) do
		g.setColor(255, 255, 255)
		t.eq(set[1] .. " between 500 rectangles: one GL draw", draws(function()
			for i = 1, 500 do
				g.rectangle("fill", i % 60, 40, 1, 1)
				set[2]()
			end
		end), 1)
	end
	-- A count read mid-run counts the run; what it reads then is what goes out.
	local before = g.getStats().drawcalls
	g.draw(white, 0, 0)
	local during = g.getStats().drawcalls
	g.draw(white, 8, 0)
	local shot = t.screenshot("states-held")
	t.eq("the run counted while it is gathered", {during - before, g.getStats().drawcalls - before}, {1, 1})
	t.color("and both its draws reach the screen", px(shot, 9, 1), {255, 255, 255, 255})
end

-- Objects made, grown or given new storage between gathered draws: the
-- draws before them still reach the screen. Each case draws a run of two
-- red images, rectangles or lines, makes its object, then draws two blue
-- ones; a column a kind, a row a case.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local font = g.newFont(40)
	local kept = {}
	-- Each sprite batch larger than any before it.
	local quads = 20000
	local function larger()
		quads = quads + 1000
		return quads
	end
	local cases = {
		-- The shared quad indices grow, past 16-bit.
		{"a sprite batch larger than any before", function() kept[#kept + 1] = g.newSpriteBatch(white, larger()) end},
		{"a sprite batch given a larger buffer", function()
			local b = g.newSpriteBatch(white, 1)
			b:setBufferSize(larger())
			kept[#kept + 1] = b
		end},
		{"a mesh", function() kept[#kept + 1] = g.newMesh({{0, 0}, {8, 0}, {0, 8}}) end},
		{"a mesh with a vertex map", function()
			local m = g.newMesh({{0, 0}, {8, 0}, {0, 8}, {8, 8}}, "triangles")
			m:setVertexMap(1, 2, 3, 2, 4, 3)
			kept[#kept + 1] = m
		end},
		{"a text object that grows", function()
			local text = g.newText(font, "a")
			text:set(("abcdefgh"):rep(40))
			kept[#kept + 1] = text
		end},
		{"a font whose atlas grows", function()
			local chars = {}
			for c = 33, 126 do chars[#chars + 1] = string.char(c) end
			kept[#kept + 1] = g.newText(font, table.concat(chars))
		end},
		{"a canvas", function() kept[#kept + 1] = g.newCanvas(16, 16) end},
		{"a particle system", function() kept[#kept + 1] = g.newParticleSystem(white, 5000) end},
	}
	local kinds = {
		{"images", function(x, y) g.draw(white, x, y) end},
		{"rectangles", function(x, y) g.rectangle("fill", x, y, 4, 4) end},
		{"lines", function(x, y) g.line(x, y + 2, x + 4, y + 2) end},
	}
	g.setLineStyle("rough")
	g.setLineWidth(4)
	for k, kind in ipairs(kinds) do
		for i, c in ipairs(cases) do
			local x, y = (k - 1) * 20, (i - 1) * 5
			g.setColor(255, 0, 0)
			kind[2](x, y)
			kind[2](x + 4, y)
			c[2]()
			g.setColor(0, 0, 255)
			kind[2](x + 8, y)
			kind[2](x + 12, y)
		end
	end
	g.setLineWidth(1)
	g.setLineStyle("smooth")
	g.setColor(255, 255, 255)
	local shot = t.screenshot("made-mid-frame")
	for k, kind in ipairs(kinds) do
		for i, c in ipairs(cases) do
			local x, y = (k - 1) * 20, (i - 1) * 5
			for j, want in ipairs({RED, RED, BLUE, BLUE}) do
				t.color(("%s between %s: draw %d of 4"):format(c[1], kind[1], j), px(shot, x + (j - 1) * 4 + 1, y + 1), want)
			end
		end
	end
end

-- A shader with vertex code of its own sees each draw's matrices: its draws
-- go one by one. So does one whose pixel code reads the transform.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local vertex = g.newShader([[
		vec4 position(mat4 transform_projection, vec4 vertex_position) {
			VaryingColor = vec4(TransformMatrix[3].x / 255.0, TransformMatrix[3].y / 255.0, 0.0, 1.0);
			return transform_projection * vertex_position;
		}
	]], [[
		vec4 effect(vec4 color, Image tex, vec2 tc, vec2 sc) { return color; }
	]])
	local pixel = g.newShader([[
		vec4 effect(vec4 color, Image tex, vec2 tc, vec2 sc) {
			return vec4(TransformMatrix[3].x / 255.0, 0.0, 1.0, 1.0);
		}
	]])
	g.setShader(vertex)
	t.eq("own vertex code: a GL draw per draw", draws(function()
		g.draw(white, 8, 0)
		g.push()
		g.translate(16, 8)
		g.draw(white, 0, 0)
		g.pop()
		g.draw(white, 32, 16)
	end), 3)
	g.setShader(pixel)
	t.eq("pixel code reading the transform: a GL draw per draw", draws(function()
		g.draw(white, 48, 0)
		g.draw(white, 56, 8)
	end), 2)
	-- Desktop GL's own name for the matrix, in pixel code.
	local desktop = g.getRendererInfo() == "OpenGL"
	if desktop then
		g.setShader(g.newShader([[
			vec4 effect(vec4 color, Image tex, vec2 tc, vec2 sc) {
				return vec4(gl_ModelViewMatrix[3].x / 255.0, 0.0, 0.0, 1.0);
			}
		]]))
		t.eq("pixel code reading desktop GL's matrix: a GL draw per draw", draws(function()
			g.draw(white, 40, 32)
			g.draw(white, 48, 32)
		end), 2)
	end
	g.setShader()
	local shot = t.screenshot("own-matrices")
	if desktop then
		t.color("desktop matrix: the first draw's", px(shot, 41, 33), {40, 0, 0, 255})
		t.color("desktop matrix: the second draw's", px(shot, 49, 33), {48, 0, 0, 255})
	end
	t.color("the first draw's transform", px(shot, 9, 1), {8, 0, 0, 255})
	t.color("the stack's transform", px(shot, 17, 9), {16, 8, 0, 255})
	t.color("the third draw's transform", px(shot, 33, 17), {32, 16, 0, 255})
	t.color("pixel code: the first draw's transform", px(shot, 49, 1), {48, 0, 255, 255})
	t.color("pixel code: the second draw's transform", px(shot, 57, 9), {56, 0, 255, 255})
end

-- Draws of a shader that cannot gather set the arrays to their own
-- vertices; the gathered draws after them must set theirs again.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local own = g.newShader([[
		vec4 position(mat4 transform_projection, vec4 vertex_position) {
			return transform_projection * vertex_position;
		}
	]])
	local red = solid(255, 0, 0)
	g.draw(white, 0, 0)
	g.getStats()
	g.setShader(own)
	g.draw(red, 8, 0, 0, 2)
	g.setShader()
	g.draw(white, 24, 8)
	g.getStats()
	g.rectangle("fill", 32, 0, 4, 4)
	g.points(40.5, 0.5)
	g.getStats()
	g.setShader(own)
	g.rectangle("fill", 48, 0, 4, 4)
	g.setShader()
	g.draw(white, 56, 8)
	local shot = t.screenshot("arrays")
	colors(shot, {
		{"the gathered draw before", 1, 1, {255, 255, 255, 255}},
		{"the one-by-one draw", 9, 1, RED},
		{"the gathered draw after it, at its own place", 25, 9, {255, 255, 255, 255}},
		{"and not over the one before", 14, 6, RED},
		{"a gathered rectangle", 33, 1, {255, 255, 255, 255}},
		{"a gathered point", 40, 0, {255, 255, 255, 255}},
		{"a one-by-one rectangle", 49, 1, {255, 255, 255, 255}},
		{"an image gathered after it", 57, 9, {255, 255, 255, 255}},
	})
end

-- A frame's last gathered draws go out with it: the next frame counts none.
frames[#frames + 1] = function()
	g.draw(white, 0, 0)
	g.draw(white, 8, 0)
end
frames[#frames + 1] = function()
	t.eq("the last frame's draws were sent with it", g.getStats().drawcalls, 0)
end

-- A present while the game is in the background shows nothing, but sends
-- what was gathered: the next draws are not merged with it.
frames[#frames + 1] = function()
	local ffi = require("ffi")
	ffi.cdef("int raise(int sig);")
	ffi.C.raise(10) -- SIGUSR1: to the background
	dido.event.pump()
	t.eq("in the background", g.isActive(), false)
	t.eq("the draws before a present in the background were sent with it", draws(function()
		g.draw(white, 0, 0)
		g.draw(white, 8, 0)
		g.present()
		g.draw(white, 16, 0)
	end), 2)
	ffi.C.raise(12) -- SIGUSR2: back
	dido.event.pump()
	t.eq("back in the foreground", g.isActive(), true)
end

-- A frame whose runs hold many times what one stream of vertices or indices
-- takes at once: every pixel is drawn eight times, the last pass in a
-- checkerboard of two colours, by lone images of two textures taking turns,
-- by rectangles in colours the vertex bytes cannot give, and by polygons
-- over indices of their own.
local redPixel, bluePixel = solid(255, 0, 0, 1, 1), solid(0, 0, 255, 1, 1)
local greenPixel, otherGreen = solid(0, 255, 0, 1, 1), solid(0, 200, 0, 1, 1)
local function checkerboard(name, draw, a, b)
	g.clear(0, 0, 0)
	local w, h = g.getDimensions()
	for pass = 1, 8 do
		for y = 0, h - 1 do
			for x = 0, w - 1 do
				draw(x, y, pass < 8 and ((x + y) % 2 == 0 and 3 or 4) or ((x + y) % 2 == 0 and 1 or 2))
			end
		end
	end
	g.setColor(255, 255, 255)
	local shot = t.screenshot(name)
	local wrong, first = 0, nil
	for y = 0, h - 1 do
		for x = 0, w - 1 do
			local want = (x + y) % 2 == 0 and a or b
			local r, gr, bl = shot:getPixel(x, y)
			if math.abs(r - want[1]) > 1 or math.abs(gr - want[2]) > 1 or math.abs(bl - want[3]) > 1 then
				wrong = wrong + 1
				first = first or ("%d,%d is %d,%d,%d"):format(x, y, r, gr, bl)
			end
		end
	end
	t.eq(name .. ": every pixel as drawn last", first or wrong, 0)
end
frames[#frames + 1] = function()
	local images = {redPixel, bluePixel, greenPixel, otherGreen}
	checkerboard("lone images taking turns", function(x, y, k) g.draw(images[k], x, y) end, RED, BLUE)
end
frames[#frames + 1] = function()
	local shades = {{200.5, 0, 0}, {0, 0, 200.5}, {0, 100.5, 0}, {0, 50.5, 0}}
	checkerboard("rectangles in colours between bytes", function(x, y, k)
		g.setColor(shades[k])
		g.rectangle("fill", x, y, 1, 1)
	end, {200, 0, 0}, {0, 0, 200})
end
frames[#frames + 1] = function()
	local shades = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 128, 0}}
	checkerboard("polygons", function(x, y, k)
		g.setColor(shades[k])
		g.polygon("fill", x, y, x + 1, y, x + 1, y + 1, x, y + 1)
	end, RED, BLUE)
end

-- Gathered draws of a context that goes away, and drawing on the new one.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.draw(white, 0, 0)
	t.eq("a new window and context", dido.window.setMode(80, 60), true)
	g.clear(0, 0, 0)
	g.setColor(0, 255, 0)
	t.eq("one GL draw for two on the new context", draws(function()
		g.draw(white, 70, 50)
		g.draw(white, 0, 0)
	end), 1)
	g.setColor(255, 255, 255)
	local shot = t.screenshot("new-context")
	t.color("drawn on the new context", px(shot, 71, 51), GREEN)
	t.color("and the other, gathered with it", px(shot, 1, 1), GREEN)
end

t.frames(frames)
