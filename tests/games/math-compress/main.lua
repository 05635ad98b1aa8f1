-- compress / decompress through dido.math: every format and level over sizes
-- from nothing to 1 MiB, the objects they make, and every malformed input.
local t = require("testing")
local m = dido.math

-- Deterministic data: text-like runs and noise, so both compress differently.
local function sample(size, seed)
	local parts, x = {}, seed
	local words = {"dido ", "math ", "compress ", "level ", "gzip ", "\0\0\0\0"}
	local n = 0
	while n < size do
		x = (x * 1103515245 + 12345) % 2147483648
		local piece
		if x % 3 == 0 then
			local bytes = {}
			for i = 1, 16 do
				x = (x * 1103515245 + 12345) % 2147483648
				bytes[i] = string.char(math.floor(x / 8388608) % 256)
			end
			piece = table.concat(bytes)
		else
			piece = words[x % #words + 1]
		end
		parts[#parts + 1] = piece
		n = n + #piece
	end
	return table.concat(parts):sub(1, size)
end

local sizes = {0, 1, 2, 15, 16, 255, 4096, 65536, 65537, 300000, 1048576}
local inputs = {}
for i, size in ipairs(sizes) do inputs[i] = sample(size, i) end

local levels = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 20}
local failures = {}
local count = 0
for _, format in ipairs({"lz4", "zlib", "gzip"}) do
	for _, level in ipairs(levels) do
		for i, s in ipairs(inputs) do
			local ok, why = pcall(function()
				local c = m.compress(s, format, level)
				assert(c:getFormat() == format, "format")
				assert(c:getSize() == #c:getString(), "size")
				assert(m.decompress(c) == s, "object round trip")
				assert(m.decompress(c:getString(), format) == s, "string round trip")
			end)
			count = count + 1
			if not ok then failures[#failures + 1] = ("%s level %d size %d: %s"):format(format, level, #s, why) end
		end
	end
end
t.eq("round trips (" .. count .. ")", failures, {})

local text = inputs[9]
local lz = m.compress(text)
t.eq("default format", lz:getFormat(), "lz4")
t.eq("type", lz:type(), "CompressedData")
t.truthy("is Data", lz:typeOf("Data"))
t.eq("lz4 header", {lz:getString():byte(1, 4)}, {65537 % 256, math.floor(65537 / 256) % 256, 1, 0})
t.eq("empty lz4", m.compress(""):getString(), "\0\0\0\0\0")
t.eq("empty lz4 back", m.decompress("\0\0\0\0\0", "lz4"), "")
t.eq("nil format is lz4", m.compress("abc", nil, 3):getFormat(), "lz4")
t.eq("number as a string", m.decompress(m.compress(12345, "zlib")), "12345")
t.eq("Data input", m.decompress(m.compress(lz, "gzip")), lz:getString())
t.eq("Data as raw compressed input", m.decompress(lz, "lz4"), text)
t.eq("level passed as a fraction", m.compress(text, "zlib", 9.7):getString(), m.compress(text, "zlib", 9):getString())
t.eq("lz4 levels 0 to 8 alike", m.compress(text, "lz4", 0):getString(), m.compress(text, "lz4", 8):getString())
t.truthy("lz4 level 9 is the high-compression coder", m.compress(text, "lz4", 9):getSize() < m.compress(text, "lz4", 8):getSize())
t.eq("zlib level 20 as 9", m.compress(text, "zlib", 20):getString(), m.compress(text, "zlib", 9):getString())
t.eq("zlib level -5 as the default", m.compress(text, "zlib", -5):getString(), m.compress(text, "zlib", 6):getString())
t.eq("gzip read as zlib", m.decompress(m.compress(text, "gzip"):getString(), "zlib"), text)
t.eq("zlib read as gzip", m.decompress(m.compress(text, "zlib"):getString(), "gzip"), text)
local zeros = string.rep("\0", 1048576)
t.eq("high ratio needs the doubling", m.decompress(m.compress(zeros, "zlib", 9):getString(), "zlib"), zeros)

local zl = m.compress(text, "zlib"):getString()
local gz = m.compress(text, "gzip"):getString()
local lzs = lz:getString()
local ZLIB_FAIL = "Could not decompress zlib/gzip-compressed data."
local LZ4_FAIL = "Could not decompress LZ4-compressed data."
t.cases("malformed input", {
	{name = "lz4 as zlib", f = function() local _ = m.decompress(lzs, "zlib") end, msg = ZLIB_FAIL},
	{name = "truncated zlib", f = function() local _ = m.decompress(zl:sub(1, #zl - 10), "zlib") end, msg = ZLIB_FAIL},
	{name = "truncated gzip", f = function() local _ = m.decompress(gz:sub(1, 100), "gzip") end, msg = ZLIB_FAIL},
	{name = "empty zlib", f = function() local _ = m.decompress("", "zlib") end, msg = ZLIB_FAIL},
	{name = "garbage gzip", f = function() local _ = m.decompress("not compressed at all", "gzip") end, msg = ZLIB_FAIL},
	{name = "short lz4", f = function() local _ = m.decompress("abc", "lz4") end, msg = "Invalid LZ4-compressed data size."},
	{name = "cut lz4 block", f = function() local _ = m.decompress(lzs:sub(1, #lzs - 20), "lz4") end, msg = LZ4_FAIL},
	{name = "lz4 header claims too much", f = function() local _ = m.decompress("\255\255\255\127" .. lzs:sub(5), "lz4") end, msg = LZ4_FAIL},
	{name = "unknown format", f = function() local _ = m.compress("x", "zip") end, msg = "Invalid compressed data format: zip"},
	{name = "unknown format to decompress", f = function() local _ = m.decompress("x", "rar") end, msg = "Invalid compressed data format: rar"},
	{name = "decompress without format", f = function() local _ = m.decompress("x") end, msg = "bad argument #2 to 'decompress' (string expected, got no value)"},
	{name = "format not a string", f = function() local _ = m.compress("x", {}) end, msg = "bad argument #2 to 'compress' (string expected, got table)"},
	{name = "nothing to compress", f = function() local _ = m.compress() end, msg = "bad argument #1 to 'compress' (Data expected, got no value)"},
	{name = "table to decompress", f = function() local _ = m.decompress({}, "zlib") end, msg = "bad argument #1 to 'decompress' (string expected, got table)"},
}, function(c)
	local ok, err = pcall(c.f)
	return {ok, (tostring(err):find(c.msg, 1, true)) ~= nil}, {false, true}
end)

t.done()
