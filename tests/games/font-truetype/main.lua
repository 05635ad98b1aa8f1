-- TrueType text as a game meets it: the built-in font, a font file, glyph
-- data and a contact sheet of glyphs written as a PNG.
local t = require("testing")
local font = dido.font

local function alphas(g)
	local seen, count = {}, 0
	local s = g:getString()
	for i = 2, #s, 2 do
		local a = s:byte(i)
		if not seen[a] then seen[a] = true; count = count + 1 end
	end
	return seen, count
end

-- The built-in font.
local default = font.newRasterizer()
t.eq("built-in glyph count", default:getGlyphCount(), 268)
t.eq("default size is 12", default:getHeight(), font.newTrueTypeRasterizer(12):getHeight())
t.eq("newRasterizer(12)", font.newRasterizer(12):getHeight(), default:getHeight())
t.truthy("newRasterizer(20) is larger", font.newRasterizer(20):getHeight() > default:getHeight())
t.eq("line height", default:getLineHeight(), math.floor(default:getHeight() * 1.25))
t.truthy("ascent above, descent below", default:getAscent() > 0 and default:getDescent() < 0)
t.eq("type", default:type(), "Rasterizer")
t.eq("fractional size truncates", font.newRasterizer(20.9):getHeight(), font.newRasterizer(20):getHeight())

local A = default:getGlyphData("A")
t.eq("format", A:getFormat(), "luminancealpha")
t.eq("bytes", A:getSize(), A:getWidth() * A:getHeight() * 2)
t.eq("getDimensions", {A:getDimensions()}, {A:getWidth(), A:getHeight()})
t.eq("getGlyph and getGlyphString", {A:getGlyph(), A:getGlyphString()}, {65, "A"})
t.truthy("is Data", A:typeOf("Data") and A:type() == "GlyphData")
local bx, by = A:getBearing()
t.eq("bounding box", {A:getBoundingBox()}, {bx, A:getHeight() - by, A:getWidth(), 2 * by - A:getHeight()})

local space = default:getGlyphData(" ")
t.eq("space has no pixels", {space:getWidth(), space:getHeight(), space:getSize()}, {0, 0, 0})
t.truthy("space still advances", space:getAdvance() > 0)

-- Hinting: mono gives only full or empty pixels.
local mono = font.newTrueTypeRasterizer(48, "mono")
local seen, count = alphas(mono:getGlyphData("g"))
t.eq("mono alpha is 0 or 255", {count, seen[0], seen[255]}, {2, true, true})
for _, hinting in ipairs({"normal", "light", "none"}) do
	local _, n = alphas(font.newTrueTypeRasterizer(48, hinting):getGlyphData("g"))
	t.truthy(hinting .. " hinting has grey edges", n > 2)
end

-- A font file: by name (TrueType detected, 12 px), as a File, as FileData.
local path = "fonts/Vera Mono.ttf"
local file = font.newRasterizer(path)
t.eq("file glyph count", file:getGlyphCount(), 269)
t.eq("detected at 12 px", file:getHeight(), font.newTrueTypeRasterizer(path, 12, "normal"):getHeight())
t.eq("from a File", font.newTrueTypeRasterizer(dido.filesystem.newFile(path), 30):getHeight(),
	font.newTrueTypeRasterizer(path, 30):getHeight())
local fd = dido.filesystem.newFileData(path)
t.eq("from FileData", font.newTrueTypeRasterizer(fd, 30, "light"):getGlyphCount(), 269)
t.eq("a size alone is the built-in font", font.newRasterizer(path, 16):getGlyphCount(), 269)

-- Font bytes in a Data a script can rewrite: the rasterizer reads its own
-- copy, so later edits change nothing (FreeType trusts what it checked once).
do
	local bytes = dido.filesystem.read(path)
	local width = 256
	local height = math.ceil(#bytes / 4 / width)
	local pixels = dido.image.newImageData(width, height, bytes .. string.rep("\0", width * height * 4 - #bytes))
	local fromPixels = font.newTrueTypeRasterizer(pixels, 20)
	local fromFile = font.newTrueTypeRasterizer(path, 20)
	local glyphs = {65, 103, 81, 64, 0x20AC}
	local before = font.newGlyphData(fromPixels, "g"):getString()
	for _, fill in ipairs({0, 255, 77}) do
		pixels:mapPixel(function() return fill, fill, fill, fill end)
		local same = true
		for _, c in ipairs(glyphs) do
			same = same and fromPixels:getGlyphData(c):getString() == fromFile:getGlyphData(c):getString()
		end
		for c = 32, 0x2FFF, 97 do
			same = same and fromPixels:hasGlyphs(c) == fromFile:hasGlyphs(c)
		end
		t.truthy("font bytes rewritten to " .. fill .. " leave the glyphs as they were", same)
	end
	t.eq("the glyph the bytes first gave", font.newGlyphData(fromPixels, "g"):getString(), before)
end

-- Glyphs by number and by text.
t.eq("newGlyphData by number and text", font.newGlyphData(default, 65):getString(), font.newGlyphData(default, "A"):getString())
t.eq("the text's first character", font.newGlyphData(default, "Ab"):getGlyph(), 65)
t.eq("getGlyphData by number", default:getGlyphData(0x20AC):getGlyphString(), "\226\130\172")
t.eq("hasGlyphs text and number", default:hasGlyphs("ab", 99), true)
t.eq("hasGlyphs stops at a missing one", default:hasGlyphs("ab", 0x4E2D, "c"), false)
t.eq("hasGlyphs of an empty text", default:hasGlyphs(""), false)

-- Errors, with their messages.
dido.filesystem.write("notafont.txt", "this is neither a font nor a descriptor")
t.errors("neither TrueType nor BMFont", function() font.newRasterizer("notafont.txt") end, "Invalid font file: notafont.txt", true)
t.errors("bogus hinting", function() font.newTrueTypeRasterizer(12, "bogus") end, "Invalid TrueType font hinting mode: bogus", true)
t.errors("bogus hinting on a file", function() font.newTrueTypeRasterizer(path, 12, "smooth") end, "Invalid TrueType font hinting mode: smooth", true)
t.errors("size 0", function() font.newRasterizer(0) end, "Invalid TrueType font size: 0", true)
t.errors("negative size", function() font.newTrueTypeRasterizer(path, -5) end, "Invalid TrueType font size: -5", true)
t.errors("not a font's bytes", function() font.newTrueTypeRasterizer("notafont.txt") end,
	"^main.lua:%d+: TrueType Font loading error: FT_New_Face failed: 0x%x+ %(problem with font file%?%)$")
t.errors("missing file", function() font.newRasterizer("nowhere.ttf") end, "nowhere.ttf", true)
t.errors("hasGlyphs without arguments", function() default:hasGlyphs() end, "number expected, got no value", true)
t.errors("empty glyph text", function() font.newGlyphData(default, "") end, "UTF-8 decoding error: Not enough space", true)
t.errors("bad glyph text", function() default:getGlyphData("\128") end, "UTF-8 decoding error: Invalid UTF-8", true)
t.errors("bad text in hasGlyphs", function() default:hasGlyphs("a\255") end, "UTF-8 decoding error: Invalid UTF-8", true)
t.errors("glyph of the wrong type", function() default:getGlyphData({}) end, "number expected, got table", true)
-- A glyph FreeType cannot render at this size fails in both forms with its message.
local huge = font.newTrueTypeRasterizer(65535)
for _, glyph in ipairs({"W", 87}) do
	t.errors("unrenderable glyph " .. glyph, function() font.newGlyphData(huge, glyph) end,
		"^main.lua:%d+: TrueType Font glyph error: FT_Glyph_To_Bitmap failed %(0x%x+%)$")
end
t.errors("not a rasterizer", function() font.newGlyphData(A, 65) end, "Rasterizer expected", true)

-- A contact sheet: printable ASCII at 24 px, white ink on black, as a PNG.
local big = font.newTrueTypeRasterizer(24)
local cell, columns = big:getLineHeight(), 16
local sheet = dido.image.newImageData(cell * columns, cell * 6)
local baseline = big:getAscent()
local inked, empty = 0, {}
for code = 32, 126 do
	local g = big:getGlyphData(code)
	local i = code - 32
	local ox, oy = (i % columns) * cell, math.floor(i / columns) * cell
	local bxg, byg = g:getBearing()
	local s = g:getString()
	local w, h = g:getDimensions()
	local ink = 0
	for y = 0, h - 1 do
		for x = 0, w - 1 do
			local a = s:byte((y * w + x) * 2 + 2)
			local px, py = ox + bxg + x, oy + baseline - byg + y
			if a > 0 and px >= 0 and py >= 0 and px < sheet:getWidth() and py < sheet:getHeight() then
				sheet:setPixel(px, py, a, a, a, 255)
				ink = ink + 1
			end
		end
	end
	if code ~= 32 and ink == 0 then empty[#empty + 1] = string.char(code) end
end
t.eq("every printable glyph leaves ink", table.concat(empty), "")
sheet:encode("png", "contact-sheet.png")

local back = dido.image.newImageData("contact-sheet.png")
t.eq("the sheet reads back", {back:getDimensions()}, {sheet:getDimensions()})
local lit = 0
back:mapPixel(function(x, y, r, g, b, a)
	if r > 127 then lit = lit + 1 end
	return r, g, b, a
end)
local coverage = lit / (back:getWidth() * back:getHeight())
-- Text covers a small share of its cells: neither blank nor smeared.
t.truthy(("ink coverage %.3f looks like text"):format(coverage), coverage > 0.04 and coverage < 0.35)

t.done()
