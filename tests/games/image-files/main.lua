-- Image files and compressed textures through dido.image, checked against
-- what the fixture generator and an independent decoder recorded.
local t = require("testing")

local function rows(manifest)
	local out = {}
	for line in dido.filesystem.lines("fixtures/" .. manifest) do
		if line ~= "" and line:sub(1, 1) ~= "#" then
			local fields = {}
			for field in (line .. "\t"):gmatch("([^\t]*)\t") do fields[#fields + 1] = field end
			out[#out + 1] = fields
		end
	end
	return out
end

-- Decoded pixels against the .rgba bytes, within the recorded tolerance.
for _, row in ipairs(rows("pixels.txt")) do
	local name, w, h, tolerance = row[1], tonumber(row[2]), tonumber(row[3]), tonumber(row[4])
	local ok, img = pcall(dido.image.newImageData, "fixtures/pixels/" .. name)
	t.truthy(name .. " decodes", ok)
	if ok then
		t.eq(name .. " size", {img:getDimensions()}, {w, h})
		local expected = dido.filesystem.read("fixtures/pixels/" .. name:gsub("%.%w+$", ".rgba"))
		local got = img:getString()
		local worst = #got == #expected and 0 or 255
		for i = 1, math.min(#got, #expected) do
			worst = math.max(worst, math.abs(got:byte(i) - expected:byte(i)))
		end
		t.truthy(name .. " pixels within " .. tolerance .. " (worst " .. worst .. ")", worst <= tolerance)
	end
end

-- The same file as a File and as FileData.
local file = dido.filesystem.newFile("fixtures/pixels/png_ct6_8bit.png")
t.eq("from a File", {dido.image.newImageData(file):getDimensions()}, {13, 11})
local fd = dido.filesystem.newFileData("fixtures/pixels/png_ct6_8bit.png")
t.eq("from FileData", {dido.image.newImageData(fd):getDimensions()}, {13, 11})
t.eq("an image file is not a compressed texture", dido.image.isCompressed(fd), false)

-- Compressed containers: format, levels and bytes, or the exact message.
for _, row in ipairs(rows("compressed.txt")) do
	local name = row[1]
	local path = "fixtures/compressed/" .. name
	local ok, data = pcall(dido.image.newCompressedData, path)
	if row[2] == "error" then
		t.eq(name .. " fails", ok, false)
		local message = tostring(data)
		t.eq(name .. " message", message:sub(-#row[3]), row[3])
		t.eq(name .. " isCompressed", dido.image.isCompressed(path), row[3] ~= "Could not parse compressed data: Unknown format.")
	elseif not ok then
		t.eq(name .. " parses", data, nil)
	else
		local file = dido.filesystem.read(path)
		t.eq(name .. " type", data:type(), "CompressedImageData")
		t.eq(name .. " format", data:getFormat(), row[3])
		t.eq(name .. " mipmaps", data:getMipmapCount(), tonumber(row[5]))
		t.eq(name .. " block size", data:getSize(), tonumber(row[6]))
		local level = 1
		local block = data:getString()
		local at = 1
		for w, h, size, offset in row[7]:gmatch("(%d+)x(%d+):(%d+)@(%d+)") do
			w, h, size, offset = tonumber(w), tonumber(h), tonumber(size), tonumber(offset)
			t.eq(name .. " level " .. level, {data:getDimensions(level)}, {w, h})
			t.eq(name .. " level " .. level .. " bytes", block:sub(at, at + size - 1), file:sub(offset + 1, offset + size))
			at = at + size + (name:match("%.ktx$") and (-size) % 4 or 0)
			level = level + 1
		end
	end
end

-- Level arguments: 1-based, truncated, default 1.
local dds = dido.image.newCompressedData("fixtures/compressed/dds_dxt1_mips.dds")
t.eq("default level", {dds:getDimensions()}, {64, 32})
t.eq("fraction truncates", {dds:getDimensions(1.9)}, {64, 32})
t.eq("getWidth", dds:getWidth(2), 32)
t.eq("getHeight", dds:getHeight(7), 1)
t.errors("level 0", function() dds:getWidth(0) end, "Mipmap level 0 does not exist", true)
t.errors("level past the end", function() dds:getHeight(8) end, "Mipmap level 8 does not exist", true)
t.errors("huge level", function() dds:getWidth(-1e300) end, "does not exist", true)
local one = dido.image.newCompressedData("fixtures/compressed/dds_dxt3.dds")
t.errors("level 2 of one", function() one:getWidth(2) end, "Mipmap level 2 does not exist", true)
t.truthy("is a Data", dds:typeOf("Data"))
t.errors("not a file", function() dido.image.newCompressedData(true) end, nil)

t.done()
