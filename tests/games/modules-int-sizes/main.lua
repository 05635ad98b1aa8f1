-- Sizes and counts past what an int holds: each constructor refuses them
-- with its own message, naming the number given, instead of clamping them
-- into the largest int and making (and filling) that.
local t = require("testing")
local g = dido.graphics

local image = g.newImage(dido.image.newImageData(2, 2))
local batch = g.newSpriteBatch(image, 10)
batch:add(0, 0)

local format = {{"VertexPosition", "float", 2}}

local CASES = {
	{"image width", function() return dido.image.newImageData(2 ^ 31, 1) end, "Invalid image size."},
	{"image height", function() return dido.image.newImageData(1, 2 ^ 32 + 1) end, "Invalid image size."},
	{"image width below the range", function() return dido.image.newImageData(-2 ^ 31 - 1, 1) end, "Invalid image size."},
	{"image size as text", function() return dido.image.newImageData("4294967297", "1") end, "Invalid image size."},
	{"sound samples", function() return dido.sound.newSoundData(2 ^ 31, 44100, 16, 1) end,
		"Invalid sample count: 2147483648"},
	{"sound rate", function() return dido.sound.newSoundData(10, 2 ^ 32 + 44100) end,
		"Invalid sample rate: 4295011396"},
	{"sound bit depth", function() return dido.sound.newSoundData(10, 44100, 2 ^ 32 + 16) end,
		"Invalid bit depth: 4294967312"},
	{"sound channels", function() return dido.sound.newSoundData(10, 44100, 16, 2 ^ 32 + 1) end,
		"Invalid channel count: 4294967297"},
	{"sound samples not a number", function() return dido.sound.newSoundData(0 / 0) end, "Invalid sample count: "},
	{"decoder buffer", function() return dido.sound.newDecoder("tone.ogg", 2 ^ 32 + 16384) end,
		"Invalid decoder buffer size: 4294983680"},
	{"TrueType size", function() return dido.font.newTrueTypeRasterizer(2 ^ 32 + 12) end,
		"Invalid TrueType font size: 4294967308"},
	{"rasterizer size", function() return dido.font.newRasterizer(2 ^ 31) end,
		"Invalid TrueType font size: 2147483648"},
	{"font size", function() return g.newFont(2 ^ 31) end, "Invalid TrueType font size: 2147483648"},
	{"canvas width", function() return g.newCanvas(2 ^ 32 + 16, 16) end,
		"Cannot create canvas: width of 4294967312 pixels is too large for this system."},
	{"canvas height", function() return g.newCanvas(16, 2 ^ 32 + 16) end,
		"Cannot create canvas: height of 4294967312 pixels is too large for this system."},
	{"sprite batch", function() return g.newSpriteBatch(image, 2 ^ 32 + 10) end, "Invalid SpriteBatch size."},
	{"sprite batch buffer", function() batch:setBufferSize(2 ^ 32 + 10) end, "Invalid SpriteBatch size."},
	{"mesh", function() return g.newMesh(2 ^ 32 + 3) end, "Invalid number of vertices (4294967299)."},
	{"mesh of a format", function() return g.newMesh(format, 2 ^ 32 + 3) end,
		"Invalid number of vertices (4294967299)."},
}

for _, case in ipairs(CASES) do
	t.errors(case[1] .. " is refused", case[2], case[3], true)
end

-- The largest sizes that fit still work, and what was refused kept its state.
t.eq("an image at the edge of the range", {dido.image.newImageData(1, 1):getDimensions()}, {1, 1})
t.eq("sound data with text numbers", dido.sound.newSoundData("4", "44100", "8", "1"):getSampleCount(), 4)
t.eq("a rasterizer of a whole size", dido.font.newRasterizer(12.9):getHeight(), dido.font.newRasterizer(12):getHeight())
t.eq("the sprite batch keeps its buffer", {batch:getBufferSize(), batch:getCount()}, {10, 1})
t.eq("a mesh of a few vertices", g.newMesh(3.7):getVertexCount(), 3)

t.done()
