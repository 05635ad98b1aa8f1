-- Bitmap fonts as a game meets them: a BMFont descriptor with its page
-- images, and an image-font strip. Glyph pixels must be the page's own bytes.
local t = require("testing")
local font = dido.font
local fs = dido.filesystem

-- Page pixel (x, y) is (x, y, tag, 255): every copied byte tells where it came from.
local function page(w, h, tag)
	local img = dido.image.newImageData(w, h)
	img:mapPixel(function(x, y) return x, y, tag, 255 end)
	return img
end

-- The bytes of the w x h rectangle at (x, y) of an image, row by row.
local function region(img, x, y, w, h)
	local s, rows = img:getString(), {}
	local stride = img:getWidth() * 4
	for row = 0, h - 1 do
		local at = (y + row) * stride + x * 4 + 1
		rows[#rows + 1] = s:sub(at, at + w * 4 - 1)
	end
	return table.concat(rows)
end

fs.createDirectory("fonts")
local page0, page1 = page(32, 16, 10), page(8, 8, 20)
page0:encode("png", "fonts/page one.png")
page1:encode("png", "fonts/page two.png")

local descriptor = table.concat({
	'info face="Test Face" size=16 bold=0 unicode=1 padding=0,0,0,0',
	'common lineHeight=0 base=12 scaleW=32 scaleH=16 pages=2 packed=0',
	'page id=0 file="page one.png"',
	'page id=1 file="page two.png"',
	'chars count=5',
	'char id=65 x=0 y=0 width=5 height=10 xoffset=1 yoffset=2 xadvance=6 page=0 chnl=15',
	'char id=66 x=6 y=1 width=4 height=14 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15',
	'char id=233 x=20 y=3 width=3 height=7 xoffset=0 yoffset=5 xadvance=4 page=0 chnl=15',
	'char id=67 x=2 y=2 width=6 height=6 xoffset=0 yoffset=3 xadvance=7 page=1 chnl=15',
	'char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15',
	'kernings count=2',
	'kerning first=65 second=66 amount=-1',
	'kerning first=66 second=233 amount=2',
}, "\n") .. "\n"
fs.write("fonts/test font.fnt", descriptor)

local function checkFont(name, r)
	t.eq(name .. ": glyphs", r:getGlyphCount(), 5)
	t.eq(name .. ": line height 0 takes the tallest glyph", {r:getLineHeight(), r:getHeight()}, {14, 14})
	t.eq(name .. ": ascent is the base", r:getAscent(), 12)
	t.eq(name .. ": every glyph present", r:hasGlyphs("AB\195\169C "), true)
	local cases = {
		{65, page0, 0, 0, 5, 10, 6, 1, -2},
		{66, page0, 6, 1, 4, 14, 5, 0, 0},
		{233, page0, 20, 3, 3, 7, 4, 0, -5},
		{67, page1, 2, 2, 6, 6, 7, 0, -3},
	}
	for _, c in ipairs(cases) do
		local g = r:getGlyphData(c[1])
		local label = name .. ": glyph " .. c[1]
		t.eq(label .. " format", g:getFormat(), "rgba")
		t.eq(label .. " metrics", {g:getWidth(), g:getHeight(), g:getAdvance(), g:getBearing()}, {c[5], c[6], c[7], c[8], c[9]})
		t.truthy(label .. " pixels are the page's bytes", g:getString() == region(c[2], c[3], c[4], c[5], c[6]))
	end
	local space = r:getGlyphData(" ")
	t.eq(name .. ": space", {space:getSize(), space:getAdvance(), space:getFormat()}, {0, 4, "rgba"})
	local unknown = r:getGlyphData("Z")
	t.eq(name .. ": unknown glyph", {unknown:getSize(), unknown:getAdvance(), unknown:getHeight(), unknown:getFormat()}, {0, 0, 0, "rgba"})
end

-- The descriptor names its pages; they load from its folder, spaces and all.
checkFont("by name", font.newRasterizer("fonts/test font.fnt"))
checkFont("as FileData", font.newBMFontRasterizer(fs.newFileData("fonts/test font.fnt")))
-- Pages given by the caller: objects and file names, in a table and as arguments.
checkFont("pages in a table", font.newBMFontRasterizer("fonts/test font.fnt", {page0, "fonts/page two.png"}))
checkFont("pages as arguments", font.newBMFontRasterizer("fonts/test font.fnt", "fonts/page one.png", page1))
checkFont("newRasterizer with a page", font.newRasterizer("fonts/test font.fnt", page0))

-- A given page wins over the record of the same id.
local other = page(32, 16, 99)
local g = font.newBMFontRasterizer("fonts/test font.fnt", other):getGlyphData("A")
t.truthy("the caller's page 0 serves", g:getString() == region(other, 0, 0, 5, 10))

-- A descriptor without a folder reads its pages beside itself.
fs.write("flat.fnt", 'info unicode=0\npage id=0 file=fonts/page\\ two.png\nchar id=65 width=1 height=1\n')
t.errors("an unquoted file value ends at a space", function() font.newRasterizer("flat.fnt") end, "fonts/page\\", true)
fs.write("flat.fnt", 'info unicode=0\npage id=0 file=fonts/page two.png\nchar id=65 width=1 height=1\n')
t.errors("unquoted, up to the space", function() font.newRasterizer("flat.fnt") end, "fonts/page", true)
fs.write("flat.fnt", 'info unicode=0\nchar id=65 width=1 height=1\npage id=0 file="fonts/page two.png"')
t.eq("a quoted value at the line's end", font.newRasterizer("flat.fnt"):getGlyphCount(), 1)

-- Every validation message, each from a small descriptor over one 32 x 16 page.
local messages = {
	{"info\n", "Invalid BMFont file (no character definitions?)"},
	{"info x=1\ncommon lineHeight=5\n", "Invalid BMFont file (no character definitions?)"},
	{"info unicode=0\nchar id=233 width=1 height=1", "Invalid BMFont character id (only unicode and ASCII are supported)"},
	{"info\nchar id=65 page=3 width=1 height=1", "Invalid BMFont character page id: 3"},
	{"info\nchar id=65 page=-2 width=1 height=1", "Invalid BMFont character page id: -2"},
	{"info\nchar id=65 x=32 y=0 width=1 height=1", "Invalid coordinates for BMFont character 65."},
	{"info\nchar id=65 x=0 y=-1 width=1 height=1", "Invalid coordinates for BMFont character 65."},
	{"info\nchar id=65 x=28 y=0 width=5 height=1", "Invalid width 5 for BMFont character 65."},
	{"info\nchar id=65 x=0 y=0 width=-3 height=4", "Invalid width -3 for BMFont character 65."},
	{"info\nchar id=65 x=0 y=10 width=1 height=7", "Invalid height 7 for BMFont character 65."},
	{"info\nchar id=65 x=0 y=0 width=4 height=-1", "Invalid height -1 for BMFont character 65."},
	{"info\npage id=1 file=missing.png\nchar id=65 width=1 height=1", "missing.png"},
	{"info\npage id=1 file=bad.fnt\nchar id=65 width=1 height=1", "Could not decode"},
	-- Cut at its zero byte, the name would read another file.
	{'info\npage id=1 file="fonts/page two.png\0.png"\nchar id=65 width=1 height=1', "Invalid BMFont page 1: a file name cannot hold a zero byte"},
}
for _, case in ipairs(messages) do
	fs.write("bad.fnt", case[1])
	t.errors(("%q"):format(case[1]), function() font.newRasterizer("bad.fnt", page0) end, case[2], true)
end

-- Offsets anywhere in an int: the bounding box is exact, not overflowed.
fs.write("far.fnt", table.concat({
	"info unicode=1",
	"char id=65 width=1 height=1 xoffset=2147483647 yoffset=2147483647",
	"char id=66 width=2 height=3 xoffset=-2147483648 yoffset=-2147483648",
}, "\n"))
local far = font.newBMFontRasterizer("far.fnt", page0)
t.eq("far bearings", {far:getGlyphData("A"):getBearing()}, {2147483647, -2147483647})
t.eq("far bounding box", {far:getGlyphData("A"):getBoundingBox()}, {2147483647, 2147483648, 1, -4294967295})
t.eq("far the other way", {far:getGlyphData("B"):getBoundingBox()}, {-2147483648, -2147483644, 2, 4294967291})

-- A long line of attributes without spaces reads in linear time (each key's
-- last space was searched back to the line's start, a key copied that far).
do
	fs.write("long.fnt", "info unicode=1\nchar id=65 width=1 height=1 xadvance=3\nkerning " .. string.rep('a=""', 100000) .. "\n")
	local start = dido.timer.getTime()
	local r = font.newBMFontRasterizer("long.fnt", page0)
	local seconds = dido.timer.getTime() - start
	t.eq("the long line's font", {r:getGlyphCount(), r:getGlyphData("A"):getAdvance()}, {1, 3})
	-- Far from the 85 s the quadratic reading took, however loaded the machine.
	t.truthy(("read in %.2f s"):format(seconds), seconds < 20)
end

-- Detection alone: four bytes are not yet a descriptor.
fs.write("bad.fnt", "info")
t.errors("four bytes", function() font.newRasterizer("bad.fnt") end, "Invalid font file: bad.fnt", true)
fs.write("bad.fnt", "info\n")
t.errors("five bytes", function() font.newRasterizer("bad.fnt") end, "Invalid BMFont file (no character definitions?)", true)

-- Image fonts: glyphs between spacer columns (the colour of pixel 0, 0).
local spacer = {255, 0, 255, 255}
local strip = page(12, 5, 30)
for _, x in ipairs({0, 4, 7, 11}) do strip:setPixel(x, 0, spacer) end
strip:setPixel(2, 3, spacer)
local r = font.newImageRasterizer(strip, "a9\195\169", 2)
t.eq("strip height", {r:getHeight(), r:getLineHeight()}, {5, 5})
t.eq("strip glyph count", r:getGlyphCount(), 3)
local a = r:getGlyphData("a")
t.eq("run a", {a:getWidth(), a:getHeight(), a:getAdvance(), a:getFormat()}, {3, 5, 5, "rgba"})
local expected = region(strip, 1, 0, 3, 5)
-- The spacer pixel inside the glyph turns transparent black.
local at = (3 * 3 + 1) * 4
expected = expected:sub(1, at) .. "\0\0\0\0" .. expected:sub(at + 5)
t.truthy("run a pixels", a:getString() == expected)
t.eq("run 9", {r:getGlyphData("9"):getWidth(), r:getGlyphData("9"):getAdvance()}, {2, 4})
t.eq("run \195\169", r:getGlyphData(233):getWidth(), 3)
-- The Lua type decides: 57 is the code point of "9", the number 99 is "c", never the text "99".
t.eq("the text 99", r:hasGlyphs("99"), true)
t.eq("the number 99", r:hasGlyphs(99), false)
t.eq("the number 57", r:hasGlyphs(57), true)
t.eq("getGlyphData of the number 99", r:getGlyphData(99):getWidth(), 0)
t.eq("newGlyphData of the text 99", font.newGlyphData(r, "99"):getWidth(), 2)

strip:encode("png", "strip.png")
t.eq("a strip from a file", font.newImageRasterizer("strip.png", "ab"):getGlyphData("b"):getWidth(), 2)
local none = font.newImageRasterizer(strip, "")
t.eq("no glyph names", {none:getGlyphCount(), none:getHeight(), none:hasGlyphs("a")}, {0, 5, false})
t.errors("bad glyph names", function() font.newImageRasterizer(strip, "a\255") end, "UTF-8 decoding error: Invalid UTF-8", true)
t.errors("not an image", function() font.newImageRasterizer(12, "a") end, "ImageData expected", true)

t.done()
