-- Images on the GPU as a game meets them: drawn pixels read back from
-- screenshots, mipmap levels, the placeholder, refresh, compressed files.
local t = require("testing")
local g = dido.graphics
local profile = os.getenv("DIDO_TEST_PROFILE") or "desktop"
local name = g.getRendererInfo()

local function solid(w, h, r, gg, b)
	local d = dido.image.newImageData(w, h)
	d:mapPixel(function() return r, gg, b, 255 end)
	return d
end

-- 16 distinct colours, none of them reachable by blending two others by accident.
local four = dido.image.newImageData(4, 4)
for y = 0, 3 do
	for x = 0, 3 do
		four:setPixel(x, y, x * 80, y * 80, 255 - (x + y) * 30, 255)
	end
end
local fourImage = g.newImage(four)
fourImage:setFilter("nearest", "nearest")

-- Levels of three solid colours; at a quarter size level 2 (blue) is sampled.
local mipped = g.newImage(solid(4, 4, 255, 0, 0), {mipmaps = {solid(2, 2, 0, 255, 0), solid(1, 1, 0, 0, 255)}})
mipped:setFilter("nearest", "nearest")
mipped:setMipmapFilter("nearest")

-- One pixel wider than the system allows.
local limit = g.getSystemLimits().texturesize
local tooWide = g.newImage(dido.image.newImageData(limit + 1, 1))

-- An 8x8 black image; pixels change inside and outside the refreshed box.
local patch = solid(8, 8, 0, 0, 0)
local patchImage = g.newImage(patch)
patchImage:setFilter("nearest", "nearest")
for y = 2, 4 do
	for x = 2, 4 do
		patch:setPixel(x, y, 60 * x, 60 * y, 255, 255)
	end
end
patch:setPixel(6, 6, 0, 255, 0, 255)
patch:setPixel(0, 7, 0, 255, 0, 255)
patchImage:refresh(2, 2, 3, 3)

-- Compressed files made here: one solid red DXT1 block in a DDS, one ETC1
-- block in a PKM.
local function u32(n)
	return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256, math.floor(n / 16777216) % 256)
end
local function be16(n) return string.char(math.floor(n / 256), n % 256) end

local dds = "DDS " .. u32(124) .. u32(0x1007) .. u32(4) .. u32(4) .. u32(8) .. u32(0) .. u32(0)
	.. string.rep(u32(0), 11)
	.. u32(32) .. u32(4) .. "DXT1" .. string.rep(u32(0), 5)
	.. u32(0x1000) .. string.rep(u32(0), 4)
	.. string.char(0x00, 0xF8, 0x00, 0x00) .. u32(0) -- colour 0 = red 565, every texel colour 0
-- ETC1 individual mode: base colours 4 bits each (R 15, G 0, B 15 -> magenta),
-- table 0, every texel index 0 (+2).
local pkm = "PKM 10" .. be16(0) .. be16(4) .. be16(4) .. be16(4) .. be16(4)
	.. string.char(0xFF, 0x00, 0xFF, 0x00, 0, 0, 0, 0)
local compressed = {}
local formats = g.getCompressedImageFormats()
if formats.DXT1 then
	compressed.dxt1 = g.newImage(dido.filesystem.newFileData(dds, "red.dds"))
end
if formats.ETC1 then
	compressed.etc1 = g.newImage(dido.filesystem.newFileData(pkm, "magenta.pkm"))
end

-- After a new context every image is uploaded again from its kept levels:
-- then the whole patch shows, changes outside the refreshed box included.
local function checks(shot, reloaded)
	local px = function(x, y) return t.pixel(shot, x, y) end

	local exact = {}
	for y = 0, 3 do
		for x = 0, 3 do
			local got = px(10 + x, 10 + y)
			local want = {four:getPixel(x, y)}
			if not t.same(got, want) then exact[#exact + 1] = ("%d,%d"):format(x, y) end
		end
	end
	t.eq("4x4 image drawn with nearest filtering reads back exactly", exact, {})

	t.eq("at a quarter size the smallest level shows", px(20, 10), {0, 0, 255, 255})
	t.eq("at full size level 0 shows", px(30, 10), {255, 0, 0, 255})

	t.eq("placeholder: white corner", px(50, 12), {255, 255, 255, 255})
	t.eq("placeholder: pink corner", px(62, 12), {255, 160, 160, 255})
	t.eq("placeholder: pink below", px(50, 24), {255, 160, 160, 255})

	local wrong = {}
	for y = 0, 7 do
		for x = 0, 7 do
			local want = {0, 0, 0, 255}
			if reloaded or (x >= 2 and x <= 4 and y >= 2 and y <= 4) then want = {patch:getPixel(x, y)} end
			if not t.same(px(10 + x, 40 + y), want) then wrong[#wrong + 1] = ("%d,%d"):format(x, y) end
		end
	end
	t.eq(reloaded and "the reloaded patch shows every change" or "refresh shows the box's changes and nothing else", wrong, {})

	if compressed.dxt1 then
		t.eq("DXT1 block draws red", px(30, 42), {255, 0, 0, 255})
	end
	if compressed.etc1 then
		t.truthy("ETC1 block draws magenta " .. t.show(px(40, 42)), t.close(px(40, 42), {255, 2, 255, 255}, 2))
	end
end

local frame = 0

local function scene()
	g.clear(0, 0, 0, 255)
	g.draw(fourImage, 10, 10)
	g.draw(mipped, 20, 10, 0, 0.25, 0.25)
	g.draw(mipped, 30, 10)
	g.draw(tooWide, 48, 10, 0, 16 / (limit + 1), 24)
	g.draw(patchImage, 10, 40)
	if compressed.dxt1 then g.draw(compressed.dxt1, 30, 40) end
	if compressed.etc1 then g.draw(compressed.etc1, 40, 40) end
end

function dido.draw()
	frame = frame + 1
	scene()
	if frame == 2 then
		-- The window was made again: a new context, the same images.
		checks(t.screenshot(profile .. "-new-context"), true)
		t.done()
	end

	checks(t.screenshot(profile))
	t.eq("stats count live images", g.getStats().images >= 5, true)

	-- Queries and errors after the first frame, so they cannot disturb it.
	t.eq("compressed formats table has every name but unknown", (function()
		local n = 0
		for _ in pairs(formats) do n = n + 1 end
		return {n, formats.unknown}
	end)(), {36, nil})
	t.eq("compressed", {compressed.dxt1 and compressed.dxt1:isCompressed(), fourImage:isCompressed()},
		{compressed.dxt1 and true, false})
	t.eq("mipmapped flags", mipped:getFlags(), {mipmaps = true, linear = false})
	t.eq("three levels kept", select("#", mipped:getData()), 3)
	t.eq("mipmap filter read back", {mipped:getMipmapFilter()}, {"nearest", 0})
	t.eq("placeholder filter is nearest", {tooWide:getFilter()}, {"nearest", "nearest", 1})
	t.ok("refresh of the placeholder does nothing", function() tooWide:refresh() end)
	if compressed.dxt1 then
		dido.filesystem.write("red.dds", dds)
		t.eq("a file name is read and parsed", g.newImage("red.dds"):isCompressed(), true)
		t.eq("one compressed level asked for mipmaps has none",
			g.newImage(dido.filesystem.newFileData(dds, "red.dds"), {mipmaps = true}):getFlags().mipmaps, false)
	end

	local levels = function(...)
		local list = {}
		for _, s in ipairs({...}) do list[#list + 1] = dido.image.newImageData(s[1], s[2]) end
		return function() g.newImage(table.remove(list, 1), {mipmaps = list}) end
	end
	t.cases("level checks", {
		{name = "missing level", f = levels({4, 4}, {2, 2}), err = "Image does not have all required mipmap levels (expected 3, got 2)"},
		{name = "wrong width", f = levels({4, 4}, {3, 2}, {1, 1}), err = "Width of image mipmap level 2 is incorrect (expected 2, got 3)"},
		{name = "wrong height", f = levels({5, 3}, {2, 1}, {1, 2}), err = "Height of image mipmap level 3 is incorrect (expected 1, got 2)"},
		{name = "5x3 levels", f = levels({5, 3}, {2, 1}, {1, 1})},
		{name = "mipmap filter without mipmaps", f = function() fourImage:setMipmapFilter("linear") end,
			err = "Non-mipmapped image cannot have mipmap filtering."},
		{name = "no mipmap filter is fine", f = function() fourImage:setMipmapFilter() end},
		{name = "empty refresh box", f = function() fourImage:refresh(0, 0, 0, 10) end, err = "Invalid rectangle dimensions."},
		{name = "refresh box past the edge", f = function() fourImage:refresh(2, 0, 3, 1) end, err = "Invalid rectangle dimensions."},
		{name = "refresh box that overflows", f = function() fourImage:refresh(2, 0, 2 ^ 31 - 1, 1) end, err = "Invalid rectangle dimensions."},
		{name = "bad mipmap filter", f = function() mipped:setMipmapFilter("cubic") end, err = "Invalid filter mode: cubic"},
		{name = "flags must be a table", f = function() g.newImage(four, "mipmaps") end, err = "table expected"},
		{name = "not an image", f = function() g.newImage({}) end, err = "ImageData expected"},
	}, function(c)
		local ok, err = pcall(c.f)
		if c.err then return (not ok) and tostring(err):find(c.err, 1, true) ~= nil, true end
		return ok and true or tostring(err), true
	end)

	local npot = g.newImage(dido.image.newImageData(100, 100), {mipmaps = true})
	t.eq("repeat on 100x100", npot:setWrap("repeat"), true)
	t.eq("wrap read back", {npot:getWrap()}, {"repeat", "repeat"})

	print(profile .. ": " .. name)
	t.eq("a new window and context", dido.window.setMode(96, 96), true)
end
