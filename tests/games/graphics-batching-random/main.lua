-- Random sequences of images, quads, text, shapes, lines and points, with
-- colour (fractional ones too), line, point, blend and transform changes,
-- states set to what they hold, smooth outlines in colours of their own and
-- objects made mid-scene between them (sprite batches larger than any
-- before among them), drawn
-- gathered and then one by one (a shader with vertex code of its own draws
-- each call as it comes): both screenshots must be the same to the byte.
-- Shapes of inexact coordinates (circles, lines, rounded corners, smooth
-- outlines, whose edges lie fractions of a pixel off their points) are drawn
-- without a transform, where the CPU's and the GPU's arithmetic agree: under
-- one, a gathered vertex is rounded where it lands on the screen while the
-- GPU folds the transform into the projection, and a fringe pixel on a
-- rounding boundary (such as the one just past the end of a line without
-- joins, half covered) steps by one either way.
local t = require("testing")
local g = dido.graphics

local oneByOne = g.newShader([[
vec4 position(mat4 transform_projection, vec4 vertex_position) {
	return transform_projection * vertex_position;
}]])

local function image(w, h, f)
	local d = dido.image.newImageData(w, h)
	d:mapPixel(f)
	local img = g.newImage(d)
	img:setFilter("nearest", "nearest")
	return img
end

local images = {
	image(4, 4, function(x, y) return 255, x * 60, y * 60, 255 end),
	image(6, 3, function(x, y) return x * 40, 255, 128, 128 + y * 40 end),
}
local atlas = image(8, 8, function(x, y) return x * 32, y * 32, 200, 255 end)
local quads = {g.newQuad(0, 0, 4, 4, 8, 8), g.newQuad(4, 4, 4, 4, 8, 8), g.newQuad(2, 0, 6, 3, 8, 8)}
local font = g.newFont(10)
-- Quads the largest sprite batch made so far holds: each one made mid-scene
-- is larger, so the shared quad indices grow while draws are gathered.
local grown = 20000

-- One scene: a list of calls made from a seed.
local function scene(seed, count)
	local rng = dido.math.newRandomGenerator(seed)
	local function int(a, b) return rng:random(a, b) end
	local function pick(list) return list[int(1, #list)] end
	local ops = {}
	local depth, smooth = 0, true
	local function op(f) ops[#ops + 1] = f end
	for _ = 1, count do
		local kind = int(1, 19)
		local exact = depth == 0
		local x, y = int(0, 56), int(0, 56)
		if kind == 1 or kind == 2 then
			local img, sx = pick(images), pick({1, 2, 0.5})
			op(function() g.draw(img, x, y, 0, sx) end)
		elseif kind == 3 then
			local q = pick(quads)
			op(function() g.draw(atlas, q, x, y, 0, 2) end)
		elseif kind == 4 then
			local c = {int(0, 255), int(0, 255), int(0, 255), pick({255, 128, int(0, 255)})}
			-- Now and then a colour between two bytes, or an alpha between two steps.
			if int(1, 4) == 1 then c[1] = c[1] * 0.997 end
			if int(1, 4) == 1 then c[4] = pick({127.5, 63.25, 200.7}) end
			op(function() g.setColor(c) end)
		elseif kind == 5 then
			local mode, w, h = pick({"fill", "line"}), int(1, 20), int(1, 20)
			local r = exact and pick({0, 0, 3}) or 0
			if smooth and not exact then mode = "fill" end
			op(function() g.rectangle(mode, x, y, w, h, r, r) end)
		elseif kind == 6 and exact then
			local mode, r, n = pick({"fill", "line"}), int(1, 12), int(3, 24)
			op(function() g.circle(mode, x, y, r, n) end)
		elseif kind == 7 and exact then
			local mode, a, b = pick({"fill", "line"}), int(1, 12), int(1, 8)
			op(function() g.ellipse(mode, x, y, a, b) end)
		elseif kind == 8 and exact then
			local mode, arc, a1 = pick({"fill", "line"}), pick({"pie", "open", "closed"}), int(0, 6)
			local a2, r = a1 + int(1, 5), int(3, 12)
			op(function() g.arc(mode, arc, x, y, r, a1, a2) end)
		elseif kind == 9 then
			local mode, pts = pick({"fill", "line"}), {}
			for _ = 1, int(3, 6) do
				pts[#pts + 1] = int(0, 63)
				pts[#pts + 1] = int(0, 63)
			end
			if not exact then mode = "fill" end
			op(function() g.polygon(mode, pts) end)
		elseif kind == 10 and exact then
			local pts = {}
			for _ = 1, int(2, 5) do
				pts[#pts + 1] = int(0, 63)
				pts[#pts + 1] = int(0, 63)
			end
			op(function() g.line(pts) end)
		elseif kind == 11 then
			local pts, colored = {}, int(1, 2) == 1
			for _ = 1, int(1, 6) do
				local p = {int(0, 63) + 0.5, int(0, 63) + 0.5}
				if colored then p[3], p[4], p[5], p[6] = int(0, 255), int(0, 255), int(0, 255), 255 end
				pts[#pts + 1] = p
			end
			op(function() g.points(pts) end)
		elseif kind == 12 then
			local w, style, join = int(1, 4), pick({"smooth", "rough"}), pick({"miter", "bevel", "none"})
			smooth = style == "smooth"
			op(function()
				g.setLineWidth(w)
				g.setLineStyle(style)
				g.setLineJoin(join)
			end)
		elseif kind == 13 then
			local size = int(1, 4)
			op(function() g.setPointSize(size) end)
		elseif kind == 14 then
			local text = pick({"ab", "Hello", "x y z"})
			op(function()
				g.setFont(font)
				g.print(text, x, y)
			end)
		elseif kind == 15 then
			local mode = pick({"alpha", "alpha", "add"})
			op(function() g.setBlendMode(mode) end)
		elseif kind == 16 then
			if depth > 0 and int(1, 2) == 1 then
				depth = depth - 1
				op(function() g.pop() end)
			else
				depth = depth + 1
				local tx, ty, s = int(-8, 8), int(-8, 8), pick({1, 2, 0.5})
				op(function()
					g.push()
					g.translate(tx, ty)
					g.scale(s)
				end)
			end
		elseif kind == 17 then
			-- States set to what they hold.
			op(function()
				g.setBlendMode(g.getBlendMode())
				g.setColor(g.getColor())
				g.setLineWidth(g.getLineWidth())
				g.setShader(g.getShader())
				g.setScissor()
			end)
		elseif kind == 18 then
			-- Objects made mid-scene, the shared quad indices grown by a
			-- sprite batch larger than any before, drawn with what is gathered.
			local what, size = int(1, 3), int(2, 64)
			op(function()
				if what == 1 then
					grown = grown + 97
					local b = g.newSpriteBatch(images[1], grown)
					b:add(x, y)
					g.draw(b)
				elseif what == 2 then
					local b = g.newSpriteBatch(images[2], 1)
					b:setBufferSize(size)
					b:add(x, y)
					g.draw(b)
				else
					g.newCanvas(8, 8)
					g.newImage(dido.image.newImageData(2, 2))
				end
			end)
		elseif kind == 19 and exact then
			-- A smooth outline in a colour of its own, then the colour back.
			local c, w, h = {int(0, 255), int(0, 255), int(0, 255), 255}, int(2, 20), int(2, 20)
			op(function()
				local r, gr, b, a = g.getColor()
				local style = g.getLineStyle()
				g.setLineStyle("smooth")
				g.setColor(c)
				g.rectangle("line", x, y, w, h)
				g.setColor(r, gr, b, a)
				g.setLineStyle(style)
			end)
		end
	end
	for _ = 1, depth do op(function() g.pop() end) end
	return ops
end

local function draw(ops, shader)
	g.reset()
	g.clear(0, 0, 0, 255)
	g.setShader(shader)
	for _, f in ipairs(ops) do f() end
	g.setShader()
	g.reset()
end

-- DIDO_TEST_SCENES=first-last draws other seeds (a wider run by hand).
local FIRST, LAST = (os.getenv("DIDO_TEST_SCENES") or "1-24"):match("^(%d+)-(%d+)$")
FIRST, LAST = tonumber(FIRST) or 1, tonumber(LAST) or 24
local SCENES, CALLS = LAST - FIRST + 1, 80
local differing, merged = 0, 0
local frames = {}
for s = FIRST, LAST do
	frames[#frames + 1] = function()
		local ops = scene(s, CALLS)
		local before = g.getStats().drawcalls
		draw(ops, nil)
		local gathered = t.screenshot("scene-" .. s .. "-gathered")
		local middle = g.getStats().drawcalls
		draw(ops, oneByOne)
		local single = t.screenshot("scene-" .. s .. "-one-by-one")
		local after = g.getStats().drawcalls
		merged = merged + (after - middle) - (middle - before)
		t.truthy(("scene %d: no more GL draws gathered (%d) than one by one (%d)"):format(s, middle - before, after - middle),
			middle - before <= after - middle)
		local bad = 0
		for y = 0, 63 do
			for x = 0, 63 do
				local a, b = t.pixel(gathered, x, y), t.pixel(single, x, y)
				if a[1] ~= b[1] or a[2] ~= b[2] or a[3] ~= b[3] or a[4] ~= b[4] then
					if bad == 0 then
						print(("scene %d: first difference at %d, %d: %d %d %d %d against %d %d %d %d"):format(s, x, y,
							a[1], a[2], a[3], a[4], b[1], b[2], b[3], b[4]))
					end
					bad = bad + 1
				end
			end
		end
		if bad > 0 then differing = differing + 1 end
		t.eq("scene " .. s .. ": the same pixels gathered and one by one", bad, 0)
	end
end
frames[#frames + 1] = function()
	t.truthy("gathering merged draws (" .. merged .. " fewer GL draws)", merged > SCENES * 5)
end

t.frames(frames)
