-- Driven by test.sh: reads the gzip command's streams and writes our own for it.
local t = require("testing")
local m = dido.math

local dir = os.getenv("MATH_GZIP_DIR")
assert(dir, "run me through test.sh")

local function read(name)
	local f = assert(io.open(dir .. "/" .. name, "rb"))
	local s = f:read("*a")
	f:close()
	return s
end

local function write(name, s)
	local f = assert(io.open(dir .. "/" .. name, "wb"))
	f:write(s)
	f:close()
end

for _, plain in ipairs({"empty.bin", "text.bin", "bytes64.bin"}) do
	local raw = read(plain)
	for _, kind in ipairs({"fast", "best", "named"}) do
		local theirs = read(plain .. "." .. kind .. ".gz")
		t.eq("gzip " .. kind .. " " .. plain, m.decompress(theirs, "gzip") == raw, true)
		t.eq("gzip " .. kind .. " " .. plain .. " as zlib", m.decompress(theirs, "zlib") == raw, true)
	end
	for _, level in ipairs({-1, 1, 6, 9}) do
		local ours = m.compress(raw, "gzip", level):getString()
		t.eq("our gzip header " .. plain .. " " .. level, {ours:byte(1, 3)}, {0x1f, 0x8b, 8})
		write(plain .. ".ours-" .. level .. ".gz", ours)
	end
end

t.eq("two members decode whole", m.decompress(read("two-members.gz"), "gzip") == read("two-members.plain"), true)
t.eq("two members named zlib", m.decompress(read("two-members.gz"), "zlib") == read("two-members.plain"), true)
for _, name in ipairs({"trailing-garbage.gz", "trailing-zeros.gz", "cut-second.gz"}) do
	t.errors(name .. " is refused", function() m.decompress(read(name), "gzip") end,
		"Could not decompress zlib/gzip-compressed data.", true)
end
local z = m.compress("zlib stands alone", "zlib"):getString()
t.errors("a zlib stream with bytes after it", function() m.decompress(z .. z, "zlib") end,
	"Could not decompress zlib/gzip-compressed data.", true)

t.done()
