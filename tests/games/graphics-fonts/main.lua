-- Fonts made from pictures and fonts that outgrow their atlas: image fonts
-- from ImageData and from an Image, and the texture memory the atlas counts.
local t = require("testing")
local g = dido.graphics

local SPACER = {255, 0, 255, 255}
local WHITE, RED = {255, 255, 255, 255}, {255, 0, 0, 255}

-- Row 0: spacer, "a" three columns of white, spacer, "b" two columns of red, spacer.
local function glyphSheet()
	local d = dido.image.newImageData(8, 4)
	d:mapPixel(function(x)
		if x >= 1 and x <= 3 then return unpack(WHITE) end
		if x == 5 or x == 6 then return unpack(RED) end
		return unpack(SPACER)
	end)
	return d
end

-- One solid red DXT1 block in a DDS file.
local function u32(n)
	return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256, math.floor(n / 16777216) % 256)
end
local dds = "DDS " .. u32(124) .. u32(0x1007) .. u32(4) .. u32(4) .. u32(8) .. u32(0) .. u32(0)
	.. string.rep(u32(0), 11)
	.. u32(32) .. u32(4) .. "DXT1" .. string.rep(u32(0), 5)
	.. u32(0x1000) .. string.rep(u32(0), 4)
	.. string.char(0x00, 0xF8, 0x00, 0x00) .. u32(0)

local frames = {}

frames[#frames + 1] = function()
	local sheet = glyphSheet()
	local image = g.newImage(sheet)
	image:setFilter("nearest", "nearest")
	t.eq("the default filter differs from the image's", {g.getDefaultFilter()}, {"linear", "linear", 1})

	local ok, fromImage = pcall(g.newImageFont, image, "ab")
	t.eq("an Image makes an image font", ok or fromImage, true)
	if not ok then return end
	local fromData = g.newImageFont(sheet, "ab")
	t.eq("the font takes the Image's filter", {fromImage:getFilter()}, {"nearest", "nearest", 1})
	t.eq("a font from ImageData takes the default filter", {fromData:getFilter()}, {"linear", "linear", 1})
	t.eq("glyph runs come from the Image's pixels", {fromImage:getWidth("a"), fromImage:getWidth("ab")}, {3, 5})
	t.eq("extra spacing still applies", g.newImageFont(image, "ab", 1):getWidth("ab"), 7)
	t.eq("the height is the Image's", fromImage:getHeight(), 4)

	-- Drawn four times as large, both glyphs show their own colours.
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	g.setFont(fromImage)
	g.print("ab", 4, 4, 0, 4, 4)
	g.setFont(fromData)
	g.print("ab", 4, 24, 0, 4, 4)
	local shot = t.screenshot("image-font")
	t.eq("glyph a from the Image", t.pixel(shot, 4 + 6, 4 + 6), WHITE)
	t.eq("glyph b from the Image", t.pixel(shot, 4 + 12 + 4, 4 + 6), RED)
	t.eq("a spacer pixel is transparent", t.pixel(shot, 4 + 12 + 10, 4 + 6), {0, 0, 0, 255})
	t.eq("the same glyphs as from its ImageData",
		{t.pixel(shot, 4 + 6, 24 + 6), t.pixel(shot, 4 + 12 + 4, 24 + 6)}, {WHITE, RED})
	g.setFont(g.newFont(12))
end

frames[#frames + 1] = function()
	local compressed = g.newImage(dido.filesystem.newFileData(dds, "red.dds"))
	t.eq("a compressed Image", compressed:isCompressed(), true)
	t.errors("a compressed Image is refused", function() g.newImageFont(compressed, "ab") end,
		"bad argument #1 to 'newImageFont' (Image must not be compressed.)", true)
	t.errors("a compressed Image needs no glyph list to be refused", function() g.newImageFont(compressed) end,
		"Image must not be compressed.", true)
	t.errors("an Image still needs a glyph list", function() g.newImageFont(g.newImage(glyphSheet())) end,
		"bad argument #2", true)
end

-- Texture memory of one atlas texture, and the sizes an atlas grows through.
local LARGEST = math.min(g.getSystemLimits().texturesize, 4096)
local sizes = {}
do
	local w, h = 128, 128
	while true do
		sizes[w * h * 2] = true
		if w * 2 > LARGEST and h * 2 > LARGEST then break end
		if w == h then w = w * 2 else h = h * 2 end
	end
end

local function memory() return g.getStats().texturememory end

-- Texture memory measured with nothing else freed in between.
local function quiet(f)
	collectgarbage()
	collectgarbage()
	collectgarbage("stop")
	f()
	collectgarbage("restart")
end

frames[#frames + 1] = function()
	-- Glyphs wider and taller than half the largest texture take one texture each.
	local size = 2900
	local rasterizer = dido.font.newRasterizer(size)
	local glyphs = {"W", "@", "%"}
	for _, c in ipairs(glyphs) do
		local w, h = rasterizer:getGlyphData(c):getDimensions()
		t.truthy(("%s fills a texture of its own (%dx%d)"):format(c, w, h), w > LARGEST / 2 and h > LARGEST / 2)
	end

	local one = LARGEST * LARGEST * 2
	local font, seen
	quiet(function()
		local before = memory()
		font = g.newFont(size)
		seen = {memory() - before}
		for _, c in ipairs(glyphs) do
			font:getWidth(c)
			seen[#seen + 1] = memory() - before
		end
	end)
	t.eq("every atlas texture counts", seen, {one, one, 2 * one, 3 * one})

	quiet(function()
		local before = memory()
		font = nil
		collectgarbage()
		collectgarbage()
		t.eq("a freed font gives all its textures back", before - memory(), 3 * one)
	end)
end

frames[#frames + 1] = function()
	-- Growth in place: still one texture, counted once at its new size.
	local s = {}
	for c = 33, 126 do s[#s + 1] = string.char(c) end
	local start, grown
	quiet(function()
		local before = memory()
		local font = g.newFont(40)
		start = memory() - before
		font:getWidth(table.concat(s))
		grown = memory() - before
	end)
	t.truthy(("the atlas grew (%d to %d bytes)"):format(start, grown), grown > start)
	t.eq("a grown atlas counts one texture of its size", sizes[grown], true)
end

frames[#frames + 1] = function()
	-- A code point given as a number reads as the rasterizer's own hasGlyphs
	-- reads it: NaN is 0 and numbers past 64 bits saturate, so a font that
	-- holds U+0000 does not claim a glyph for them.
	local sheet = glyphSheet()
	local r = dido.font.newImageRasterizer(sheet, "\0a")
	local f = g.newImageFont(sheet, "\0a")
	t.eq("both hold U+0000", {r:hasGlyphs(0), f:hasGlyphs(0)}, {true, true})
	for _, n in ipairs({0 / 0, 1e19, 1e30, 1 / 0, -1e30, -1 / 0, -1, 2 ^ 32, 2 ^ 32 + 97, 97.9, 98}) do
		t.eq("hasGlyphs(" .. tostring(n) .. ") as the rasterizer answers", f:hasGlyphs(n), r:hasGlyphs(n))
	end
end

t.frames(frames)
