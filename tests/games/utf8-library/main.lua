-- The utf8 library: the functions of Lua 5.3 for this Lua 5.1 engine.
local t = require("testing")
local utf8 = require("utf8")

local function pack(...) return {n = select("#", ...), ...} end

t.eq("require does not set a global", rawget(_G, "utf8"), nil)
t.eq("the same table every time", require("utf8"), utf8)
t.eq("charpattern bytes", {utf8.charpattern:byte(1, -1)},
	{0x5B, 0x25, 0x7A, 0x01, 0x2D, 0x7F, 0xC2, 0x2D, 0xF4, 0x5D, 0x5B, 0x80, 0x2D, 0xBF, 0x5D, 0x2A})

local euro = "\226\130\172"          -- U+20AC, 3 bytes
local grin = "\240\159\152\128"      -- U+1F600, 4 bytes
local s = "H\195\164" .. euro .. grin  -- H, a-umlaut, euro, grin: bytes 1, 2-3, 4-6, 7-10

t.cases("char", {
	{name = "four lengths", args = {72, 228, 8364, 128512}, want = s},
	{name = "one", args = {65}, want = "A"},
	{name = "none", args = {}, want = ""},
	{name = "NUL", args = {0}, want = "\0"},
	{name = "largest", args = {0x10FFFF}, want = "\244\143\191\191"},
	{name = "surrogate", args = {0xD800}, want = "\237\160\128"},
	{name = "two-byte edge", args = {0x7FF, 0x800}, want = "\223\191\224\160\128"},
}, function(c) return utf8.char(unpack(c.args)), c.want end)

t.cases("char errors", {
	{args = {0x110000}, want = "bad argument #1 to 'char' (value out of range)"},
	{args = {-1}, want = "bad argument #1 to 'char' (value out of range)"},
	{args = {65, 0x110000}, want = "bad argument #2 to 'char' (value out of range)"},
	{args = {"x"}, want = "bad argument #1 to 'char' (number expected, got string)"},
}, function(c)
	local ok, err = pcall(function() return (utf8.char(unpack(c.args))) end)
	return ok or err:gsub("^[^:]*:%d+: ", ""), c.want
end)

t.cases("len", {
	{name = "mixed", args = {s}, want = {n = 1, 4}},
	{name = "empty", args = {""}, want = {n = 1, 0}},
	{name = "from a middle char", args = {s, 4}, want = {n = 1, 2}},
	{name = "span", args = {s, 2, 6}, want = {n = 1, 2}},
	{name = "negative j", args = {s, 1, -5}, want = {n = 1, 3}},
	{name = "i just past the end", args = {s, #s + 1}, want = {n = 1, 0}},
	{name = "overlong", args = {"\192\128"}, want = {n = 2, nil, 1}},
	{name = "truncated at the end", args = {"ab" .. euro:sub(1, 2)}, want = {n = 2, nil, 3}},
	{name = "stray continuation", args = {"a\128b"}, want = {n = 2, nil, 2}},
	{name = "five bytes", args = {"\248\136\128\128\128"}, want = {n = 2, nil, 1}},
	{name = "beyond U+10FFFF", args = {"\244\144\128\128"}, want = {n = 2, nil, 1}},
	{name = "surrogates are accepted", args = {"\237\160\128"}, want = {n = 1, 1}},
	{name = "NUL counts", args = {"a\0b"}, want = {n = 1, 3}},
}, function(c) return pack(utf8.len(unpack(c.args))), c.want end)

t.cases("len errors", {
	{args = {s, #s + 2}, want = "bad argument #2 to 'len' (initial position out of string)"},
	{args = {s, 0}, want = "bad argument #2 to 'len' (initial position out of string)"},
	{args = {s, 1, #s + 1}, want = "bad argument #3 to 'len' (final position out of string)"},
}, function(c)
	local ok, err = pcall(function() return (utf8.len(unpack(c.args))) end)
	return ok or err:gsub("^[^:]*:%d+: ", ""), c.want
end)

t.cases("offset", {
	{name = "n=0 inside a char", args = {s, 0, 5}, want = 4},
	{name = "n=0 on a start", args = {s, 0, 4}, want = 4},
	{name = "n=0 inside the grin", args = {s, 0, 10}, want = 7},
	{name = "third char", args = {s, 3}, want = 4},
	{name = "one past the last", args = {s, 5}, want = 11},
	{name = "beyond the string", args = {s, 6}, want = nil},
	{name = "last char", args = {s, -1}, want = 7},
	{name = "first from the end", args = {s, -4}, want = 1},
	{name = "before the first", args = {s, -5}, want = nil},
	{name = "from a given start", args = {s, 2, 4}, want = 7},
	{name = "empty string", args = {"", 1}, want = 1},
}, function(c) return utf8.offset(unpack(c.args)), c.want end)

t.cases("offset errors", {
	{args = {s, 1, 5}, want = "initial position is a continuation byte"},
	{args = {s, 1, #s + 2}, want = "bad argument #3 to 'offset' (position out of range)"},
	{args = {s, 1, 0}, want = "bad argument #3 to 'offset' (position out of range)"},
}, function(c)
	local ok, err = pcall(function() return (utf8.offset(unpack(c.args))) end)
	return ok or err:gsub("^[^:]*:%d+: ", ""), c.want
end)

t.cases("codepoint", {
	{name = "default is the first", args = {s}, want = {n = 1, 72}},
	{name = "all", args = {s, 1, -1}, want = {n = 4, 72, 228, 8364, 128512}},
	{name = "starts inside the span only", args = {s, 2, 4}, want = {n = 2, 228, 8364}},
	{name = "i > j", args = {s, 3, 2}, want = {n = 0}},
	{name = "empty", args = {"", 1, 0}, want = {n = 0}},
	{name = "negative", args = {s, -4}, want = {n = 1, 128512}},
}, function(c) return pack(utf8.codepoint(unpack(c.args))), c.want end)

t.cases("codepoint errors", {
	{args = {s, 0}, want = "bad argument #2 to 'codepoint' (out of range)"},
	{args = {s, 1, #s + 1}, want = "bad argument #3 to 'codepoint' (out of range)"},
	{args = {"\255"}, want = "invalid UTF-8 code"},
	{args = {s, 3}, want = "invalid UTF-8 code"},
	{name = "more codes than the stack holds", args = {("a"):rep(9000), 1, -1}, want = "string slice too long"},
}, function(c)
	local ok, err = pcall(function() return (utf8.codepoint(unpack(c.args))) end)
	return ok or err:gsub("^[^:]*:%d+: ", ""), c.want
end)

local function codes(str)
	local list = {}
	for p, c in utf8.codes(str) do list[#list + 1] = {p, c} end
	return list
end
t.eq("codes", codes(s), {{1, 72}, {2, 228}, {4, 8364}, {7, 128512}})
t.eq("codes of the empty string", codes(""), {})
t.eq("codes returns three values", select("#", utf8.codes("x")), 3)
local step = utf8.codes("abc")
t.cases("codes iterator control values", {
	{at = -2^63, want = {n = 2, 1, 97}},
	{at = 2^62, want = {n = 0}},
}, function(c) return pack(step("abc", c.at)), c.want end)
t.errors("codes with a stray continuation byte", function() codes("ab\128c") end, "invalid UTF-8 code", true)
t.errors("codes with a sequence followed by a continuation", function() codes("a\195\164\128") end,
	"invalid UTF-8 code", true)
t.errors("codes needs a string", function() utf8.codes({}) end, "string expected, got table", true)
local partial = {}
t.errors("the loop stops at the bad byte", function()
	for p in utf8.codes("ab\255") do partial[#partial + 1] = p end
end, "invalid UTF-8 code", true)
t.eq("after the good ones", partial, {1, 2})

local pieces = {}
for piece in ("a\0" .. euro .. grin):gmatch(utf8.charpattern) do pieces[#pieces + 1] = piece end
t.eq("charpattern matches one sequence each, NUL included", pieces, {"a", "\0", euro, grin})

t.done()
