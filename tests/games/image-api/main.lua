-- dido.image and ImageData from a script's side: sizes, pixels, mapPixel,
-- paste and encode, with the messages a game sees.
local t = require("testing")

local function pixel(img, x, y) return {img:getPixel(x, y)} end

-- Every pixel of an image as one flat list, for whole-image comparisons.
local function pixels(img)
	local out = {}
	local w, h = img:getDimensions()
	for y = 0, h - 1 do
		for x = 0, w - 1 do
			for _, v in ipairs({img:getPixel(x, y)}) do out[#out + 1] = v end
		end
	end
	return out
end

local function noisy(w, h, seed)
	local img = dido.image.newImageData(w, h)
	img:mapPixel(function(x, y)
		return (x * 37 + seed) % 256, (y * 91 + x) % 256, (x * y + seed * 7) % 256, (x + y * 13) % 256
	end)
	return img
end

t.eq("the JIT compiler is off", jit.status(), false)

-- Construction
t.cases("newImageData sizes", {
	{name = "whole", args = {3, 2}, want = {3, 2}},
	{name = "truncated", args = {2.9, 2.9}, want = {2, 2}},
	{name = "numeric strings", args = {"4", "1"}, want = {4, 1}},
}, function(c)
	return {dido.image.newImageData(unpack(c.args)):getDimensions()}, c.want
end)
t.errors("width 0", function() dido.image.newImageData(0, 10) end, "Invalid image size.", true)
t.errors("height 0", function() dido.image.newImageData(10, 0) end, "Invalid image size.", true)
t.errors("negative", function() dido.image.newImageData(-3, 2) end, "Invalid image size.", true)
t.errors("beyond 32-bit pixel count", function() dido.image.newImageData(1e6, 1e6) end, "Invalid image size.", true)
t.errors("short raw string", function() dido.image.newImageData(1, 1, "\255\0\0") end,
	"The size of the raw byte string must match the ImageData's actual size in bytes.", true)
t.eq("raw string is copied in", pixel(dido.image.newImageData(1, 1, "\255\0\0\255"), 0, 0), {255, 0, 0, 255})
t.errors("neither size nor file", function() dido.image.newImageData(true) end, "value expected, got boolean", true)

local blank = dido.image.newImageData(3, 3)
t.eq("new pixels are transparent black", pixels(blank), {0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0})
t.eq("type", blank:type(), "ImageData")
t.truthy("is a Data", blank:typeOf("Data"))
t.eq("Data size", blank:getSize(), 36)
t.eq("Data string", #blank:getString(), 36)

-- Only mapPixel is written in Lua while the compiler is off.
local mt = getmetatable(blank)
t.eq("mapPixel is Lua", debug.getinfo(mt.mapPixel, "S").what, "Lua")
for _, name in ipairs({"getPixel", "setPixel", "getWidth", "getHeight", "getDimensions", "_performAtomic", "_mapPixelUnsafe"}) do
	t.eq(name .. " stays native", debug.getinfo(mt[name], "S").what, "C")
end

-- setPixel and getPixel
t.cases("setPixel", {
	{name = "low 8 bits", set = {0, 0, 256, 300, -1}, at = {0, 0}, want = {0, 44, 255, 255}},
	{name = "table without alpha", set = {1, 0, {10, 20, 30}}, at = {1, 0}, want = {10, 20, 30, 255}},
	{name = "table with alpha", set = {2, 0, {1, 2, 3, 4}}, at = {2, 0}, want = {1, 2, 3, 4}},
	{name = "fractions truncate", set = {1.9, 2.7, 5.9, 6.2, 7.5, 8.99}, at = {1, 2}, want = {5, 6, 7, 8}},
	{name = "toward zero", set = {-0.5, 1, 1, 1, 1}, at = {0, 1}, want = {1, 1, 1, 255}},
	{name = "huge component", set = {2, 2, 1e300, 0, 0}, at = {2, 2}, want = {0, 0, 0, 255}},
	{name = "past 2^53", set = {0, 2, 2^53 + 2, -(2^53 + 2), 2^63 - 1024, 2^54 + 4}, at = {0, 2}, want = {2, 254, 0, 4}},
	{name = "not finite or past 64 bits", set = {2, 1, 0 / 0, math.huge, -2^63, -1e19}, at = {2, 1}, want = {0, 0, 0, 0}},
}, function(c)
	local img = dido.image.newImageData(3, 3)
	img:setPixel(unpack(c.set))
	return pixel(img, unpack(c.at)), c.want
end)
t.eq("getPixel truncates toward zero", pixel(dido.image.newImageData(1, 1, "\1\2\3\4"), -0.9, 0.9), {1, 2, 3, 4})
for _, at in ipairs({{3, 0}, {-1, 0}, {0, 3}, {0, -1}, {1e300, 0}, {0, -1e300}, {2^32, 0}, {0, 2^32 + 1}, {2^31, 0}}) do
	t.errors("get out of range " .. at[1] .. "," .. at[2], function() blank:getPixel(at[1], at[2]) end,
		"Attempt to get out-of-range pixel!", true)
	t.errors("set out of range " .. at[1] .. "," .. at[2], function() blank:setPixel(at[1], at[2], 1, 1, 1) end,
		"Attempt to set out-of-range pixel!", true)
end
t.eq("last pixel", pixel(blank, 2, 2), {0, 0, 0, 0})

-- NaN and infinities get each function's own error instead of a size or pixel they never named.
local nan, inf = 0 / 0, math.huge
t.cases("non-finite arguments", {
	{name = "width inf", call = function() dido.image.newImageData(inf, 1) end, want = "Invalid image size."},
	{name = "height inf", call = function() dido.image.newImageData(1, inf) end, want = "Invalid image size."},
	{name = "width NaN", call = function() dido.image.newImageData(nan, 1) end, want = "Invalid image size."},
	{name = "height -inf", call = function() dido.image.newImageData(1, -inf) end, want = "Invalid image size."},
	{name = "getPixel NaN x", call = function() blank:getPixel(nan, 0) end, want = "Attempt to get out-of-range pixel!"},
	{name = "getPixel NaN y", call = function() blank:getPixel(0, nan) end, want = "Attempt to get out-of-range pixel!"},
	{name = "getPixel inf", call = function() blank:getPixel(inf, 0) end, want = "Attempt to get out-of-range pixel!"},
	{name = "setPixel NaN x", call = function() blank:setPixel(nan, 0, 1, 2, 3) end, want = "Attempt to set out-of-range pixel!"},
	{name = "setPixel NaN y", call = function() blank:setPixel(0, nan, 1, 2, 3) end, want = "Attempt to set out-of-range pixel!"},
	{name = "mapPixel NaN x", call = function() blank:mapPixel(function() end, nan) end, want = "Invalid rectangle dimensions"},
}, function(c)
	local ok, err = pcall(c.call)
	return ok or err:sub(-#c.want), c.want
end)
t.eq("a refused NaN wrote nothing", pixels(blank), pixels(dido.image.newImageData(3, 3)))

-- mapPixel
local img = dido.image.newImageData(4, 4)
local calls = 0
img:mapPixel(function(x, y, r, g, b, a)
	calls = calls + 1
	return x * 10, y * 10, r + 1, 200
end)
t.eq("mapPixel visits every pixel", calls, 16)
t.eq("mapPixel stores results", pixel(img, 3, 2), {30, 20, 1, 200})

local order = {}
img:mapPixel(function(x, y, r, g, b, a) order[#order + 1] = x .. "," .. y return r, g, b, a end, 1, 1, 2, 2)
t.eq("rows outside, columns inside", order, {"1,1", "2,1", "1,2", "2,2"})

calls = 0
img:mapPixel(function() calls = calls + 1 return 0, 0, 0 end, 1, 0, 0, 1)
t.eq("empty rectangle calls nothing", calls, 0)
img:mapPixel(function() return 5, 6, 7 end, 0, 0, 1, 1)
t.eq("three results leave alpha 255", pixel(img, 0, 0), {5, 6, 7, 255})

calls = 0
img:mapPixel(function(x, y, r, g, b, a) calls = calls + 1 return r, g, b, a end, 0.5, 0, 3.5, 1)
t.eq("fractional rectangle", calls, 3)

t.cases("mapPixel argument errors", {
	{args = {function() end, 0, 0, 0, 1}, want = "Invalid rectangle dimensions"},
	{args = {function() end, 0, 0, 5, 1}, want = "Invalid rectangle dimensions"},
	{args = {function() end, -1, 0}, want = "Invalid rectangle dimensions"},
	{args = {function() end, "a"}, want = "bad argument #2 to ImageData:mapPixel (expected number)"},
	{args = {function() end, 0, {}}, want = "bad argument #3 to ImageData:mapPixel (expected number)"},
	{args = {function() end, 0, 0, true}, want = "bad argument #4 to ImageData:mapPixel (expected number)"},
	{args = {function() end, 0, 0, 1, "x"}, want = "bad argument #5 to ImageData:mapPixel (expected number)"},
	{args = {nil}, want = "bad argument #1 to ImageData:mapPixel (expected function)"},
}, function(c)
	local ok, err = pcall(img.mapPixel, img, unpack(c.args, 1, 5))
	-- Raised at level 2: the message carries the caller's position, then the text.
	return (not ok) and err:sub(-#c.want), c.want
end)

local ok, err = pcall(img.mapPixel, img, function() return 1, "two", 3 end)
t.truthy("bad return value names #2", not ok and err:find("bad return value #2 (number expected, got string)", 1, true))
ok, err = pcall(img.mapPixel, img, function() return 1, 2, 3, {} end)
t.truthy("bad alpha names #4", not ok and err:find("bad return value #4 (number expected, got table)", 1, true))

-- The callback may use the same object: the lock is recursive.
local copy = dido.image.newImageData(2, 1, "\1\2\3\4\5\6\7\8")
copy:mapPixel(function(x, y, r, g, b, a)
	local nr, ng, nb, na = copy:getPixel(1 - x, 0)
	copy:setPixel(x, y, r, g, b, a)
	return nr, ng, nb, na
end)
t.eq("callback reads the same object", {copy:getPixel(0, 0)}, {5, 6, 7, 8})

-- An error value reaches the caller unchanged, and the object is unlocked after.
local marker = {}
ok, err = pcall(img.mapPixel, img, function() error(marker) end)
t.eq("error value unchanged", err, marker)
local channel = dido.thread.newChannel()
local worker = dido.thread.newThread("unlocked.lua")
worker:start(img, channel)
t.eq("another thread can lock it afterwards", t.receive(channel, 10), "set")
worker:wait()
t.eq("and its write landed", pixel(img, 0, 0), {9, 8, 7, 6})

-- _performAtomic keeps every result
t.eq("performAtomic results", {img:_performAtomic(function(a, b) return a, nil, b end, 1, 2)}, {1, nil, 2})

-- paste
local src = noisy(5, 4, 3)
local function pasted(w, h, ...)
	local dst = dido.image.newImageData(w, h)
	dst:paste(src, ...)
	return dst
end
t.eq("paste whole image", pixels(pasted(5, 4, 0, 0)), pixels(src))
t.eq("paste defaults to the whole source", pixels(pasted(5, 4, 0, 0, 0, 0)), pixels(src))
t.eq("paste with offset", pixel(pasted(6, 6, 1, 2), 1, 2), pixel(src, 0, 0))
t.eq("paste clips at the far edge", pixel(pasted(6, 6, 1, 2), 5, 5), pixel(src, 4, 3))
local shifted = pasted(5, 4, -2, -1)
t.eq("negative destination shifts the source", pixel(shifted, 0, 0), pixel(src, 2, 1))
t.eq("and leaves the rest", pixel(shifted, 3, 0), {0, 0, 0, 0})
t.eq("source rectangle", pixel(pasted(5, 4, 0, 0, 3, 2, 1, 1), 0, 0), pixel(src, 3, 2))
t.eq("source rectangle is a rectangle", pixel(pasted(5, 4, 0, 0, 3, 2, 1, 1), 1, 0), {0, 0, 0, 0})
t.eq("zero width copies nothing", pixels(pasted(5, 4, 0, 0, 0, 0, 0, 4)), pixels(dido.image.newImageData(5, 4)))
t.eq("fractions truncate", pixel(pasted(5, 4, 1.9, 0.5, 0, 0, 1, 1), 1, 0), pixel(src, 0, 0))

local self = noisy(6, 6, 9)
local before = noisy(6, 6, 9)
self:paste(self, 1, 1, 0, 0, 5, 5)
local expect = {}
for y = 1, 5 do for x = 1, 5 do expect[#expect + 1] = pixel(before, x - 1, y - 1) end end
local got = {}
for y = 1, 5 do for x = 1, 5 do got[#got + 1] = pixel(self, x, y) end end
t.eq("paste onto itself with overlap", got, expect)

-- encode
local art = noisy(13, 7, 1)
local png = art:encode("png")
t.eq("png FileData name", png:getFilename(), "Image.png")
t.eq("png round trip", pixels(dido.image.newImageData(png)), pixels(art))
local tga = art:encode("tga")
t.eq("tga FileData name", tga:getFilename(), "Image.tga")
t.eq("tga size", tga:getSize(), 18 + 4 * 13 * 7)
t.eq("tga round trip", pixels(dido.image.newImageData(tga)), pixels(art))
local red = dido.image.newImageData(1, 1, "\255\0\0\255"):encode("tga"):getString()
t.eq("tga header bytes", {red:byte(1, 18)}, {0, 0, 2, 0, 0, 0, 0, 32, 0, 0, 0, 0, 1, 0, 1, 0, 32, 32})
t.eq("tga pixel is BGRA", {red:byte(19, 22)}, {0, 0, 255, 255})
t.errors("unknown format", function() art:encode("jpg") end, "Invalid encoded image format 'jpg'.", true)
t.eq("encode writes no file without a name", dido.filesystem.exists("Image.png"), false)

local written = art:encode("png", "out.png")
t.eq("named FileData", written:getFilename(), "out.png")
t.eq("named encode writes the save file", dido.filesystem.read("out.png"), written:getString())
t.eq("written file decodes", pixels(dido.image.newImageData("out.png")), pixels(art))

-- A write that fails raises instead of returning the FileData as if saved.
dido.filesystem.createDirectory("taken")
t.cases("encode to an unwritable path", {
	{name = "a directory", path = "taken"},
	{name = "a missing directory", path = "no/such/dir/out.png"},
}, function(c)
	local ok, err = pcall(art.encode, art, "png", c.path)
	return {ok, not ok and err:find("Could not write '" .. c.path .. "': ", 1, true) ~= nil}, {false, true}
end)

t.errors("missing file", function() dido.image.newImageData("no/such.png") end, nil)
t.errors("unsupported bytes", function()
	dido.image.newImageData(dido.filesystem.newFileData("just some text", "notes.txt"))
end, "Could not decode file 'notes.txt' to ImageData: unsupported file format", true)

t.done()
