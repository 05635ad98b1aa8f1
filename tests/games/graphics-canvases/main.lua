-- Canvases as a game meets them: render targets read back through
-- screenshots and newImageData, MSAA, several at once, and their errors.
local t = require("testing")
local g = dido.graphics
local profile = os.getenv("DIDO_TEST_PROFILE") or "desktop"
local W, H = g.getDimensions()

local sprite = dido.image.newImageData(4, 4)
sprite:mapPixel(function(x, y) return x * 60, 255 - y * 60, 128, 255 end)
local spriteImage = g.newImage(sprite)
spriteImage:setFilter("nearest", "nearest")

-- An opaque scene: what reaches the screen does not depend on the target.
local function scene()
	g.clear(20, 30, 40, 255)
	g.setColor(200, 50, 50)
	g.rectangle("fill", 5, 5, 30, 20)
	g.setColor(50, 200, 50)
	g.rectangle("fill", 50, 60, 40, 30)
	g.setColor(255, 255, 255)
	g.draw(spriteImage, 40, 10, 0, 4, 4)
end

local function differences(a, b)
	local n = 0
	for y = 0, H - 1 do
		for x = 0, W - 1 do
			if not t.close({a:getPixel(x, y)}, {b:getPixel(x, y)}, 1) then n = n + 1 end
		end
	end
	return n
end

-- The share of pixels on a shape's edge that are neither inside nor outside.
local function partialEdges(data)
	local n = 0
	for y = 0, data:getHeight() - 1 do
		for x = 0, data:getWidth() - 1 do
			local r = data:getPixel(x, y)
			if r > 10 and r < 245 then n = n + 1 end
		end
	end
	return n
end

local frame = 0
local kept

function dido.draw()
	frame = frame + 1
	if frame == 1 then
		scene()
		local direct = t.screenshot("direct-" .. profile)

		local target = g.newCanvas()
		target:renderTo(scene)
		g.clear(0, 0, 0, 255)
		g.draw(target)
		local via = t.screenshot("via-canvas-" .. profile)
		t.eq("scene through a canvas equals the scene drawn directly", differences(direct, via), 0)

		-- Row 0 of the pixel data is the top of what was drawn.
		local c = g.newCanvas(16, 16)
		c:renderTo(function()
			g.setColor(255, 0, 0)
			g.rectangle("fill", 0, 0, 16, 4)
			g.setColor(255, 255, 255)
		end)
		local data = c:newImageData()
		t.eq("row 0 is the top", {t.pixel(data, 0, 0), t.pixel(data, 0, 15)}, {{255, 0, 0, 255}, {0, 0, 0, 0}})
		t.eq("a sub-rectangle starts at its own top", t.pixel(c:newImageData(2, 3, 4, 4), 0, 0), {255, 0, 0, 255})

		-- A multisampled canvas smooths a slanted edge; a plain one does not.
		local limit = g.getSystemLimits().canvasmsaa
		local function triangle(canvas)
			canvas:renderTo(function()
				g.clear(0, 0, 0, 255)
				g.polygon("fill", 1, 1, 31, 7, 3, 31)
			end)
			return canvas:newImageData()
		end
		if limit >= 2 then
			local msaa = g.newCanvas(32, 32, "normal", 4)
			t.eq("MSAA samples read back", msaa:getMSAA(), math.min(4, limit))
			t.truthy("MSAA canvas has smoothed edges", partialEdges(triangle(msaa)) > 10)
		end
		t.eq("plain canvas edges are hard", partialEdges(triangle(g.newCanvas(32, 32))), 0)
		t.eq("msaa 1 is no MSAA", g.newCanvas(8, 8, "normal", 1):getMSAA(), 0)

		-- Two canvases at once, each fed by its own output of one shader.
		if g.getSystemLimits().multicanvas >= 2 then
			local ok, shader = pcall(g.newShader, [[
				void effects(vec4 color, Image tex, vec2 tc, vec2 sc) {
					dido_Canvases[0] = vec4(1.0, 0.0, 0.0, 1.0);
					dido_Canvases[1] = vec4(0.0, 0.0, 1.0, 1.0);
				}
			]])
			t.truthy("multi-canvas shader compiles: " .. tostring(not ok and shader or ""), ok)
			if ok then
				local a, b = g.newCanvas(8, 8), g.newCanvas(8, 8)
				g.setCanvas(a, b)
				t.eq("both bound", select("#", g.getCanvas()), 2)
				g.setShader(shader)
				g.rectangle("fill", 0, 0, 8, 8)
				g.setShader()
				g.setCanvas()
				t.eq("one shader, two outputs", {t.pixel(a:newImageData(), 4, 4), t.pixel(b:newImageData(), 4, 4)},
					{{255, 0, 0, 255}, {0, 0, 255, 255}})

				-- Per-canvas clear: an empty table leaves that canvas alone.
				g.setCanvas({a, b})
				g.clear({}, {0, 255, 0})
				t.errors("clear list must match the canvases", function() g.clear({1, 2, 3}) end,
					"Number of clear colors must match the number of active canvases (2)", true)
				-- Back to one canvas: b is detached and can be drawn into a.
				g.setCanvas(a)
				g.draw(b, 0, 0, 0, 0.5, 0.5)
				g.setCanvas()
				t.eq("per-canvas clear", {t.pixel(a:newImageData(), 6, 6), t.pixel(b:newImageData(), 6, 6)},
					{{255, 0, 0, 255}, {0, 255, 0, 255}})
				t.eq("the detached canvas drew into the other", t.pixel(a:newImageData(), 1, 1), {0, 255, 0, 255})
			end
		end

		-- A canvas gets its stencil buffer when a stencil is first drawn into it.
		local stenciled = g.newCanvas(16, 16)
		stenciled:renderTo(function()
			g.clear(0, 0, 0, 255)
			g.stencil(function() g.rectangle("fill", 0, 0, 8, 16) end, "replace", 1)
			g.setStencilTest("equal", 1)
			g.setColor(255, 255, 0)
			g.rectangle("fill", 0, 0, 16, 16)
			g.setColor(255, 255, 255)
			g.setStencilTest()
		end)
		local sd = stenciled:newImageData()
		t.eq("stencil inside a canvas", {t.pixel(sd, 2, 8), t.pixel(sd, 12, 8)}, {{255, 255, 0, 255}, {0, 0, 0, 255}})

		-- The screenshot reads the window while a canvas is active, and leaves it active.
		g.setCanvas(c)
		local shot = g.newScreenshot()
		t.eq("screenshot is the window's size", {shot:getDimensions()}, {W, H})
		t.eq("canvas still active after a screenshot", g.getCanvas(), c)
		g.setCanvas()

		t.eq("stats count live canvases", g.getStats().canvases >= 3, true)

		-- Canvases survive a present.
		kept = c
		g.setCanvas(c)
		return
	end

	if frame == 2 then
		t.eq("present keeps the canvas bound", g.getCanvas(), kept)
		g.setCanvas()
	end

	local c = g.newCanvas(16, 16)
	local other = g.newCanvas(8, 8)
	t.eq("getCanvas on the screen is one nil", {select("#", g.getCanvas()), g.getCanvas()}, {1, nil})
	g.setCanvas({})
	t.eq("setCanvas({}) draws to the screen", g.getCanvas(), nil)
	t.eq("format as asked", {c:getFormat(), g.newCanvas(4, 4, "rgba8"):getFormat()}, {"normal", "rgba8"})

	local multi = g.getSystemLimits().multicanvas
	t.cases("canvas errors", {
		{name = "draw itself", f = function() c:renderTo(function() g.draw(c) end) end, err = "Cannot draw a Canvas to itself."},
		{name = "sizes differ", f = function() g.setCanvas(c, other) end, err = multi >= 2 and "All canvases must have the same dimensions."
			or "This system can't simultaneously render to 2 canvases."},
		{name = "zero width", f = function() g.newCanvas(0, 10) end, err = "width and height must be greater than 0"},
		{name = "negative height", f = function() g.newCanvas(10, -1) end, err = "width and height must be greater than 0"},
		{name = "too wide", f = function() g.newCanvas(g.getSystemLimits().texturesize + 1, 4) end,
			err = ("Cannot create canvas: width of %d pixels is too large for this system."):format(g.getSystemLimits().texturesize + 1)},
		{name = "bad format", f = function() g.newCanvas(4, 4, "rgb9") end, err = "Invalid Canvas format: rgb9"},
		{name = "rectangle past the edge", f = function() c:newImageData(8, 0, 9, 1) end, err = "Invalid ImageData rectangle dimensions."},
		{name = "rectangle that overflows", f = function() c:newImageData(8, 0, 2 ^ 31 - 1, 1) end, err = "Invalid ImageData rectangle dimensions."},
		{name = "not a canvas", f = function() g.setCanvas(spriteImage) end, err = "Canvas expected"},
		{name = "canvas filter without mipmaps", f = function() c:setFilter("linear", "linear") end},
	}, function(case)
		local ok, err = pcall(case.f)
		if case.err then return (not ok) and tostring(err):find(case.err, 1, true) ~= nil or tostring(err), true end
		return ok or tostring(err), true
	end)

	-- A failed bind keeps the previous target; an error in renderTo restores it.
	g.setCanvas(other)
	pcall(g.setCanvas, c, g.newCanvas(4, 4))
	t.eq("failed bind keeps the previous canvas", g.getCanvas(), other)
	local ok, err = pcall(c.renderTo, c, function() error("boom") end)
	t.eq("renderTo re-raises", {ok, tostring(err):find("boom") ~= nil}, {false, true})
	t.eq("renderTo restored the previous canvas", g.getCanvas(), other)
	g.setCanvas()

	-- A new window and context while a canvas is bound: it is bound again,
	-- cleared (its pixels went with the old context), and drawn into.
	local bound = g.newCanvas(8, 8)
	g.setCanvas(bound)
	t.eq("new window", dido.window.setMode(96, 96), true)
	t.eq("still bound after the new context", g.getCanvas(), bound)
	g.setColor(0, 255, 255)
	g.rectangle("fill", 0, 0, 8, 8)
	g.setColor(255, 255, 255)
	g.setCanvas()
	t.eq("drawing went into it", t.pixel(bound:newImageData(), 4, 4), {0, 255, 255, 255})

	local formats = g.getCanvasFormats()
	local names = 0
	for _ in pairs(formats) do names = names + 1 end
	t.eq("17 canvas formats", names, 17)
	t.eq("normal and rgba8 always render here", {formats.normal, formats.rgba4}, {true, true})
	if profile ~= "es2" then
		t.eq("hdr canvases render", formats.hdr, true)
		t.ok("an hdr canvas is made", function() g.newCanvas(4, 4, "hdr") end)
	end

	-- Every format reads back as bytes, the channels it lacks as 0 (alpha 255).
	local channels = {hdr = 4, rgba16f = 4, r16f = 1, rg16f = 2, rg11b10f = 3, r32f = 1, rg32f = 2, rgba32f = 4,
		rgba8 = 4, rgb10a2 = 4, r8 = 1, rg8 = 2}
	local colour = {255, 128, 64, 255}
	local readable = {}
	for format, n in pairs(channels) do
		if formats[format] then
			local want = {0, 0, 0, 255}
			for i = 1, math.min(n, 4) do want[i] = colour[i] end
			readable[#readable + 1] = {name = format, want = want}
		end
	end
	table.sort(readable, function(a, b) return a.name < b.name end)
	t.cases("canvas read back", readable, function(case)
		local canvas = g.newCanvas(4, 4, case.name)
		canvas:renderTo(function() g.clear(colour) end)
		local data = canvas:newImageData()
		for y = 0, 3 do
			for x = 0, 3 do
				local got = t.pixel(data, x, y)
				if not t.close(got, case.want, 1) then return {x, y, got}, {x, y, case.want} end
			end
		end
		return true, true
	end)

	-- A tall floating-point canvas, in bands, read whole and in part.
	if formats.hdr then
		local tall = g.newCanvas(256, 600, "hdr")
		tall:renderTo(function()
			for band = 0, 5 do
				g.setColor(band * 40, 255 - band * 40, 100)
				g.rectangle("fill", 0, band * 100, 256, 100)
			end
			g.setColor(255, 255, 255)
		end)
		local whole, part = tall:newImageData(), tall:newImageData(200, 250, 50, 300)
		local got, want = {}, {}
		for band = 0, 5 do
			got[#got + 1] = t.pixel(whole, 10 + band * 40, band * 100 + 50)
			want[#want + 1] = {band * 40, 255 - band * 40, 100, 255}
		end
		for band = 3, 5 do
			got[#got + 1] = t.pixel(part, 25, band * 100 - 250 + 10)
			want[#want + 1] = {band * 40, 255 - band * 40, 100, 255}
		end
		t.eq("a tall hdr canvas reads back band by band", got, want)
	end

	print(profile .. ": " .. g.getRendererInfo())
	t.done()
end
