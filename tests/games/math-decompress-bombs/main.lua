-- Small inputs that decompress to more than one Lua string can hold (a level
-- or save downloaded from somewhere): each is refused with a Lua error, and
-- nothing it made is left behind (the leak check at exit sees to that).
local t = require("testing")
local m = dido.math

local function le32(n)
	local b = {}
	for i = 1, 4 do b[i] = string.char(n % 256); n = math.floor(n / 256) end
	return table.concat(b)
end

-- One raw LZ4 block: a zero byte repeated by a single long match, then the
-- five literals a block must end with. It decodes to exactly `size` bytes.
local function lz4run(size)
	local extra = size - 6 - 19
	local k = math.floor(extra / 255)
	return le32(size) .. "\31\0\1\0" .. string.rep("\255", k) .. string.char(extra - 255 * k) .. "\80tail."
end

local small = m.decompress(lz4run(1000000), "lz4")
t.eq("the hand-made lz4 block decodes", {#small, small:sub(1, 4), small:sub(-5)}, {1000000, "\0\0\0\0", "tail."})

local LIMIT = 0x7FFFFF00
t.errors("lz4 header past what a string holds", function()
	local _ = m.decompress(lz4run(LIMIT + 0x80), "lz4")
end, "Decompressed data is too large for LZ4 decompressor.", true)

-- About 2 MiB of gzip members, each a MiB of zeros: 2.2 GB out.
local member = m.compress(string.rep("\0", 1048576), "gzip", 9):getString()
local bomb = string.rep(member, 2100)
for _, format in ipairs({"gzip", "zlib"}) do
	t.errors("gzip members past what a string holds, read as " .. format, function()
		local _ = m.decompress(bomb, format)
	end, "Decompressed data is too large for zlib decompressor.", true)
end
bomb = nil

t.eq("decompression still works afterwards", #m.decompress(string.rep(member, 3), "gzip"), 3 * 1048576)

t.done()
