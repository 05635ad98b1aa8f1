-- dido.filesystem from a game's side: every function, the File and FileData
-- methods, the searchers, and the errors scripts see.
local t = require("testing")
local fs = dido.filesystem

local function pack(...)
	return {n = select("#", ...), ...}
end

-- Results of a call that must not raise.
local function call(fn, ...)
	local r = pack(pcall(fn, ...))
	if not r[1] then error(r[2], 2) end
	return {unpack(r, 2, r.n)}
end

local function linesOf(iterator)
	local out = {}
	for line in iterator do out[#out + 1] = line end
	return out
end

---------------------------------------------------------------------------
-- newFile and File methods
---------------------------------------------------------------------------

local closed = fs.newFile("data/ten.txt", "c")
t.eq("newFile c is closed", {closed:getMode(), closed:isOpen()}, {"c", false})
t.eq("newFile without a mode is closed", fs.newFile("data/ten.txt"):getMode(), "c")
t.eq("a File's type", {closed:type(), closed:typeOf("File"), closed:typeOf("FileData")}, {"File", true, false})
t.errors("newFile with mode q", function() fs.newFile("data/ten.txt", "q") end, "Incorrect file open mode: q", true)
t.eq("newFile r of a missing file", call(fs.newFile, "missing.txt", "r"),
	{nil, "Could not open file missing.txt. Does not exist."})

local f = fs.newFile("data/ten.txt", "r")
t.eq("opened for reading", {f:getMode(), f:isOpen(), f:tell()}, {"r", true, 0})
t.eq("open again is refused", f:open("r"), false)
t.errors("open with mode z", function() f:open("z") end, "Incorrect file open mode: z", true)
t.eq("seek -1 is refused", {f:seek(-1), f:tell()}, {false, 0})
t.eq("seek 2^53 is refused", {f:seek(2 ^ 53), f:tell()}, {false, 0})
t.eq("seek 4", f:seek(4), true)
t.eq("read 3 from 4", {f:read(3)}, {"456", 3})
t.eq("read the rest", {f:read()}, {"789", 3})
t.eq("at the end", {f:isEOF(), f:read()}, {true, "", 0})
f:seek(7)
t.eq("read of a huge size reads the rest", {f:read(math.huge)}, {"789", 3})
t.eq("read of NaN", call(f.read, f, 0 / 0), {nil, "Invalid read size."})
t.eq("read of a huge negative size", call(f.read, f, -math.huge), {nil, "Invalid read size."})
t.eq("getSize", f:getSize(), 10)
t.eq("name and extension", {f:getFilename(), f:getExtension()}, {"data/ten.txt", "txt"})
t.eq("buffer starts as none", {f:getBuffer()}, {"none", 0})
t.eq("setBuffer full 128", {f:setBuffer("full", 128), f:getBuffer()}, {true, "full", 128})
t.eq("setBuffer with a negative size", {f:setBuffer("line", -1), f:getBuffer()}, {false, "full", 128})
t.eq("setBuffer with a huge size", {f:setBuffer("line", math.huge), f:getBuffer()}, {false, "full", 128})
t.errors("setBuffer with mode bogus", function() f:setBuffer("bogus") end, "Incorrect file buffer mode: bogus", true)
t.eq("write to a file read", call(f.write, f, "x"), {nil, "File is not opened for writing."})
t.eq("flush of a file read", call(f.flush, f), {nil, "File is not opened for writing."})
t.eq("close", {f:close(), f:close(), f:getMode()}, {true, false, "c"})
t.eq("tell of a closed file", call(f.tell, f), {nil, "Invalid position."})
t.eq("read of a closed file opens and closes it", {f:read(2), f:isOpen()}, {"01", false})
t.eq("getSize of a closed file", f:getSize(), 10)
t.eq("getSize of a missing file", call(fs.newFile("missing.txt").getSize, fs.newFile("missing.txt")),
	{nil, "Could not open file missing.txt. Does not exist."})

local w = fs.newFile("written.txt", "w")
t.eq("File:write a string", w:write("hello"), true)
t.eq("File:write with a size", w:write("world", 2), true)
t.eq("File:write with a size past the string", w:write("!?", 100), true)
t.eq("File:write of Data", w:write(fs.newFileData("<data>", "d")), true)
t.eq("File:write of Data with a size", w:write(fs.newFileData("<data>", "d"), 2), true)
t.errors("File:write of a table", function() w:write({}) end, "string or data expected", true)
t.eq("File:write with a negative size", call(w.write, w, "abc", -2), {nil, "Invalid write size."})
t.eq("read of a file written", call(w.read, w), {nil, "File is not opened for reading."})
t.eq("flush", w:flush(), true)
w:close()
t.eq("what File:write wrote", fs.read("written.txt"), "hellowo!?<data><d")

---------------------------------------------------------------------------
-- read, write, append
---------------------------------------------------------------------------

t.eq("read a missing file", call(fs.read, "missing.txt"), {nil, "Could not open file missing.txt. Does not exist."})
t.eq("read an empty file", {fs.read("data/empty.txt")}, {"", 0})
t.eq("read with a size", {fs.read("data/ten.txt", 4)}, {"0123", 4})
t.eq("write hello with size 3", fs.write("w.txt", "hello", 3), true)
t.eq("wrote hel", fs.read("w.txt"), "hel")
t.eq("append", fs.append("w.txt", "lo there", 2), true)
t.eq("appended lo", fs.read("w.txt"), "hello")
t.eq("write with a size past the string", fs.write("w.txt", "abc", 100), true)
t.eq("wrote only the string", fs.read("w.txt"), "abc")
t.eq("write of Data", fs.write("d.txt", fs.newFileData("xyz", "n"), 2), true)
t.eq("wrote xy", fs.read("d.txt"), "xy")
t.eq("write with a negative size", call(fs.write, "w.txt", "lost?", -1), {nil, "Invalid write size."})
t.eq("leaves the file as it was", fs.read("w.txt"), "abc")
t.errors("write of a table", function() fs.write("w.txt", {}) end, "string or Data expected", true)
t.eq("write a number", fs.write("n.txt", 42), true)
t.eq("wrote its text", fs.read("n.txt"), "42")

-- Every way to write takes a size the same way: cut to the data however far
-- past it, truncated when fractional, refused when negative or NaN.
local writers = {
	{"write", "", function(size) return fs.write("s.txt", "hello", size) end},
	{"append", "before", function(size) return fs.append("s.txt", "hello", size) end},
	{"File:write", "", function(size)
		local file = fs.newFile("s.txt", "w")
		local r = {file:write("hello", size)}
		file:close()
		return unpack(r)
	end},
	{"File:write of Data", "", function(size)
		local file = fs.newFile("s.txt", "w")
		local r = {file:write(fs.newFileData("hello", "h"), size)}
		file:close()
		return unpack(r)
	end},
}
local sizes = {
	{2, "he"}, {2.9, "he"}, {0, ""}, {5, "hello"}, {6, "hello"}, {2 ^ 53, "hello"}, {2 ^ 70, "hello"},
	{math.huge, "hello"}, {-2, nil}, {-math.huge, nil}, {0 / 0, nil},
}
for _, writer in ipairs(writers) do
	local name, kept, write = writer[1], writer[2], writer[3]
	local cases = {}
	for _, s in ipairs(sizes) do
		cases[#cases + 1] = {name = tostring(s[1]), size = s[1], wrote = s[2]}
	end
	t.cases("write size " .. name, cases, function(c)
		fs.write("s.txt", "before")
		local ok, err = write(c.size)
		if c.wrote == nil then
			return {ok, err}, {nil, "Invalid write size."}
		end
		return {ok, (fs.read("s.txt"))}, {true, kept .. c.wrote}
	end)
end
-- The module refuses a bad size before it opens (and so empties) the file.
fs.write("s.txt", "before")
t.eq("a refused write keeps the file", {call(fs.write, "s.txt", "x", 0 / 0), (fs.read("s.txt"))},
	{{nil, "Invalid write size."}, "before"})

---------------------------------------------------------------------------
-- Replacing a file
---------------------------------------------------------------------------

-- A File opened with "w" replaces the file when it closes: until then the
-- name shows the old contents (or nothing), and no other name shows up.
local function listing(dir)
	local items = fs.getDirectoryItems(dir)
	table.sort(items)
	return table.concat(items, " ")
end
local function count(dir)
	return #fs.getDirectoryItems(dir)
end
t.cases("a File replacing a file", {
	{name = "old file", path = "old.txt", before = "old"},
	{name = "new file", path = "fresh.txt"},
	{name = "in a folder", path = "made/old.txt", before = "old"},
	{name = "a leading slash", path = "/old.txt", before = "old"},
}, function(c)
	fs.createDirectory("made")
	fs.remove(c.path)
	if c.before then
		fs.write(c.path, c.before)
	end
	local dir = c.path:match("^(.-)[^/]*$")
	local items = listing(dir)
	local before = count(dir)
	local f = fs.newFile(c.path, "w")
	f:write("the new text")
	f:flush()
	local open = {fs.read(c.path), fs.exists(c.path), listing(dir) == items, f:getSize(), f:tell()}
	local closed = f:close()
	return {open, {closed, fs.read(c.path), count(dir) - before}},
		{{c.before, c.before ~= nil, true, 12, 12}, {true, "the new text", c.before and 0 or 1}}
end)

-- A File the script drops unclosed is replaced when it is collected.
fs.write("dropped.txt", "old")
fs.newFile("dropped.txt", "w"):write("kept")
collectgarbage()
collectgarbage()
t.eq("a File collected open", fs.read("dropped.txt"), "kept")

-- Names that are no plain file in the save folder keep PhysicsFS's answers.
fs.createDirectory("folder")
t.cases("writing what cannot be replaced", {
	{name = "a folder", path = "folder", err = "Could not open file folder (not a file)"},
	{name = "a missing folder", path = "nofolder/x.txt", err = "Could not open file nofolder/x.txt (not found)"},
	{name = "a colon", path = "a:b", err = "Could not open file a:b (filename is illegal or insecure)"},
	{name = "up and out", path = "../x.txt", err = "Could not open file ../x.txt (filename is illegal or insecure)"},
}, function(c)
	return {call(fs.write, c.path, "x"), call(fs.newFile, c.path, "w")}, {{nil, c.err}, {nil, c.err}}
end)
t.eq("and leave nothing behind", listing("folder"), "")

---------------------------------------------------------------------------
-- newFileData and FileData
---------------------------------------------------------------------------

local fd = fs.newFileData("aGk=", "x.txt", "base64")
t.eq("base64 FileData", {fd:getSize(), fd:getString(), fd:getFilename(), fd:getExtension()}, {2, "hi", "x.txt", "txt"})
t.eq("a FileData's type", {fd:type(), fd:typeOf("Data")}, {"FileData", true})
t.errors("decoder hex", function() fs.newFileData("aGk=", "x.txt", "hex") end, "Invalid FileData decoder: hex", true)
t.eq("file contents keep their NUL bytes", fs.newFileData("a\0b", "n"):getString(), "a\0b")
t.eq("base64 text ends at a NUL byte", fs.newFileData("QUJD\0QUJD", "n", "base64"):getString(), "ABC")
t.eq("newFileData of a name", fs.newFileData("data/ten.txt"):getString(), "0123456789")
t.eq("its name", fs.newFileData("data/ten.txt"):getFilename(), "data/ten.txt")
t.eq("newFileData of a File", fs.newFileData(fs.newFile("data/ten.txt")):getString(), "0123456789")
t.eq("newFileData of a missing name", call(fs.newFileData, "missing.txt"),
	{nil, "Could not open file missing.txt. Does not exist."})
t.errors("newFileData of a table", function() fs.newFileData({}) end, "filename or File expected", true)

---------------------------------------------------------------------------
-- lines
---------------------------------------------------------------------------

local long = ("L"):rep(5000)
local texts = {
	{name = "crlf", text = "a\r\nb", lines = {"a", "b"}},
	{name = "no newline", text = "solo", lines = {"solo"}},
	{name = "empty", text = "", lines = {}},
	{name = "trailing newline", text = "x\ny\n", lines = {"x", "y"}},
	{name = "empty lines", text = "\n\nz", lines = {"", "", "z"}},
	{name = "long line", text = long .. "\r\nz", lines = {long, "z"}},
	{name = "line across chunks", text = ("c"):rep(1023) .. "\n" .. ("d"):rep(1025), lines = {("c"):rep(1023), ("d"):rep(1025)}},
}
t.cases("dido.filesystem.lines", texts, function(c)
	fs.write("lines.txt", c.text)
	return linesOf(fs.lines("lines.txt")), c.lines
end)
t.cases("File:lines", texts, function(c)
	fs.write("lines.txt", c.text)
	return linesOf(fs.newFile("lines.txt"):lines()), c.lines
end)

fs.write("1", "one\n")
t.eq("lines of the number 1 reads the file 1", linesOf(fs.lines(1)), {"one"})
t.errors("lines of a table", function() fs.lines({}) end, "expected filename.", true)
t.errors("lines of a missing file", function() fs.lines("missing.txt") end,
	"Could not open file missing.txt. Does not exist.", true)

fs.write("three.txt", "aaaa\nbbbb\ncccc\n")

local writing = fs.newFile("rewritten.txt", "w")
writing:write("1\n2\n")
t.eq("File:lines of a file open for writing", linesOf(writing:lines()), {"1", "2"})
t.eq("it stays open for reading at its start", {writing:getMode(), writing:isOpen(), writing:tell()}, {"r", true, 0})
writing:close()

local reading = fs.newFile("three.txt", "r")
reading:seek(10)
local got, positions = {}, {}
for line in reading:lines() do
	got[#got + 1] = line
	positions[#positions + 1] = reading:tell()
end
t.eq("File:lines of a file read at 10 starts at 0", got, {"aaaa", "bbbb", "cccc"})
t.eq("and leaves it at 10", positions, {10, 10, 10})
t.eq("still open", {reading:getMode(), reading:tell()}, {"r", 10})
-- Reading the file between lines does not move the iterator.
local it = reading:lines()
t.eq("first line", it(), "aaaa")
t.eq("the script reads on its own", reading:read(2), "cc")
t.eq("second line", it(), "bbbb")
reading:close()

local closedFile = fs.newFile("three.txt")
t.eq("File:lines of a closed file", linesOf(closedFile:lines()), {"aaaa", "bbbb", "cccc"})
t.eq("is closed at the end", closedFile:getMode(), "c")

local changing = fs.newFile("three.txt")
local iter = changing:lines()
t.eq("line before the change", iter(), "aaaa")
changing:close()
changing:open("w")
t.errors("mode changed between lines", iter, "File needs to stay in read mode.", true)
changing:close()

-- The iterator holds its File itself: dropped by the script it reads on, and
-- its state taken through the debug library is an error, never a freed File read.
fs.write("kept.txt", "aaaa\nbbbb\ncccc")
local held = fs.newFile("kept.txt")
local heldLines = held:lines()
held = nil
collectgarbage()
collectgarbage()
t.eq("File:lines of a File the script let go", linesOf(heldLines), {"aaaa", "bbbb", "cccc"})
t.cases("line iterator state taken", {
	{name = "nil", function(it) debug.setupvalue(it, 1, nil) end},
	{name = "a text", function(it) debug.setupvalue(it, 1, "pos") end},
	{name = "ended early", function(it) local _, cursor = debug.getupvalue(it, 1); debug.getmetatable(cursor).__gc(cursor) end},
}, function(c)
	local it = fs.lines("kept.txt")
	it()
	c[1](it)
	collectgarbage()
	collectgarbage()
	local ok, err = pcall(it)
	return {ok, err}, {false, "The line iterator has no file."}
end)

---------------------------------------------------------------------------
-- require, load and the searchers
---------------------------------------------------------------------------

t.eq("the game searcher is second, the native one third",
	{type(package.loaders[2]), type(package.loaders[3]), #package.loaders}, {"function", "function", 6})
t.eq("default require path", fs.getRequirePath(), "?.lua;?/init.lua")
t.eq("require lib.mod", require("lib.mod").source, "@lib/mod.lua")
t.eq("require lib.pkg finds lib/pkg/init.lua", require("lib.pkg"), "pkg init")

fs.setRequirePath("a/?.lua;;b/?.lua")
t.eq("require path round trip", fs.getRequirePath(), "a/?.lua;;b/?.lua")
fs.setRequirePath("a/?.lua;")
t.eq("a trailing ; adds nothing", fs.getRequirePath(), "a/?.lua")
fs.setRequirePath("")
t.eq("an empty require path", fs.getRequirePath(), "")
t.errors("require with no templates", function() require("lib.other") end,
	"no 'lib/other' in DIDO game directories.", true)
fs.setRequirePath("?.lua;?/init.lua")

-- Native libraries never load from the game's or the save's folders.
fs.write("nativemod.so", "\127ELF not really")
t.errors("native searcher", function() require("nativemod") end, "no file 'nativemod.so' in DIDO paths.", true)
t.errors("native searcher with dots", function() require("a.b") end, "no file 'a/b.so' in DIDO paths.", true)

t.eq("load gives the chunk uncalled", type(fs.load("lib/mod.lua")), "function")
t.eq("load of a missing file", call(fs.load, "missing.lua"), {nil, "Could not open file missing.lua. Does not exist."})
fs.write("bad.lua", "local x = = 1")
t.errors("load of a syntax error", function() fs.load("bad.lua") end, "Syntax error: bad.lua:1:", true)

---------------------------------------------------------------------------
-- Queries, folders, mounts
---------------------------------------------------------------------------

t.eq("exists", {fs.exists("data/ten.txt"), fs.exists("data"), fs.exists("missing.txt")}, {true, true, false})
t.eq("isFile", {fs.isFile("data/ten.txt"), fs.isFile("data")}, {true, false})
t.eq("isDirectory", {fs.isDirectory("data"), fs.isDirectory("data/ten.txt")}, {true, false})
t.eq("isSymlink", fs.isSymlink("data/ten.txt"), false)
local items = fs.getDirectoryItems("data/dir")
table.sort(items)
t.eq("getDirectoryItems", items, {"a.txt", "b.txt"})
t.eq("getDirectoryItems of a missing folder", fs.getDirectoryItems("nope"), {})
t.eq("getSize", fs.getSize("data/ten.txt"), 10)
t.eq("getSize of a missing file", call(fs.getSize, "missing.txt"), {nil, "Could not open file missing.txt. Does not exist."})
t.eq("getLastModified", type(fs.getLastModified("data/ten.txt")), "number")
t.eq("getLastModified of a missing file", call(fs.getLastModified, "missing.txt"),
	{nil, "Could not determine file modification date."})
t.eq("getRealDirectory", fs.getRealDirectory("data/ten.txt"), fs.getSource())
t.eq("getRealDirectory of a missing file", call(fs.getRealDirectory, "missing.txt"), {nil, "File does not exist."})
t.eq("createDirectory", {fs.createDirectory("made/deep"), fs.isDirectory("made/deep")}, {true, true})
t.eq("remove", {fs.remove("made/deep"), fs.exists("made/deep"), fs.remove("made/deep")}, {true, false, false})
t.eq("symlinks are on", fs.areSymlinksEnabled(), true)
t.eq("working directory", fs.getWorkingDirectory(), os.getenv("PWD"))
t.eq("user directory", fs.getUserDirectory(), os.getenv("DIDO_APP_HOME"))
t.eq("source base directory", fs.getSourceBaseDirectory(), (fs.getSource():gsub("/[^/]+$", "")))
t.eq("executable path", type(fs.getExecutablePath()), "string")
t.eq("android flag takes anything", call(fs._setAndroidSaveExternal, true), {})

t.cases("refused mounts", {
	{name = "empty", path = ""},
	{name = "dot dot", path = ".."},
	{name = "dot dot inside", path = "data/../data/pack.zip"},
	{name = "root", path = "/"},
	{name = "inside the game", path = "data/pack.zip"},
	{name = "missing", path = "missing.zip"},
}, function(c)
	return fs.mount(c.path, "m"), false
end)
t.eq("unmount of something never mounted", fs.unmount("data/pack.zip"), false)

-- An archive in the save directory mounts from its real path.
fs.write("pack.zip", fs.read("data/pack.zip"))
t.eq("mount an archive from the save directory", fs.mount("pack.zip", "dlc"), true)
t.eq("its contents", fs.read("dlc/level.txt"), "level one\n")
t.eq("unmount it", {fs.unmount("pack.zip"), fs.exists("dlc/level.txt"), fs.unmount("pack.zip")}, {true, false, false})

-- Broken archives are refused, never a crash.
local whole = fs.read("data/pack.zip")
fs.write("junk.zip", "this is not a zip archive")
fs.write("cut.zip", whole:sub(1, math.floor(#whole / 2)))
fs.write("empty.zip", "")
t.eq("mount junk", fs.mount("junk.zip", "j"), false)
t.eq("mount a cut archive", fs.mount("cut.zip", "c"), false)
t.eq("mount an empty file", fs.mount("empty.zip", "e"), false)

---------------------------------------------------------------------------
-- Identity, source, wrong arguments
---------------------------------------------------------------------------

-- A zero byte would cut the name and reach another file.
t.cases("names with a zero byte", {
	{name = "write", f = function() return fs.write("safe.txt\0.lua", "x") end},
	{name = "read", f = function() return fs.read("data/ten.txt\0") end},
	{name = "exists", f = function() return fs.exists("data\0/ten.txt") end},
	{name = "remove", f = function() return fs.remove("w.txt\0") end},
	{name = "newFile", f = function() return fs.newFile("w.txt\0x", "w") end},
	{name = "lines", f = function() return fs.lines("data/ten.txt\0") end},
	{name = "mount", f = function() return fs.mount("pack.zip", "m\0x") end},
	{name = "identity", f = function() return fs.setIdentity("other\0name") end},
	{name = "a module's file", f = function() return dido.filesystem.newFileData("data/ten.txt\0") end},
}, function(c)
	local ok, err = pcall(c.f)
	return not ok and tostring(err):find("a file name cannot hold a zero byte", 1, true) ~= nil, true
end)
t.eq("nothing written under the cut name", fs.exists("safe.txt"), false)

local identity = fs.getIdentity()
-- The identity names the save folder: longer than a folder's name may be
-- (255 bytes), it could never be made and every save would fail.
local tooLong = {("x"):rep(256), ("x"):rep(300), ("\195\169"):rep(128)}
for _, bad in ipairs({"", "..", ".", "../../escape", "a/b", "a\\b", "/abs", unpack(tooLong)}) do
	t.errors("identity " .. bad:sub(1, 20) .. " (" .. #bad .. " bytes)", function() fs.setIdentity(bad) end,
		"Could not set write directory.", true)
end
t.eq("the identity stays", fs.getIdentity(), identity)
t.eq("and saves still work", {fs.write("after-refusal.txt", "x"), fs.remove("after-refusal.txt")}, {true, true})
local longest = ("x"):rep(255)
t.eq("an identity as long as a folder's name", {call(fs.setIdentity, longest), fs.write("long.txt", "y"),
	fs.getSaveDirectory():match("[^/]+$")}, {{}, true, longest})
t.eq("setIdentity of a good name", call(fs.setIdentity, "other_name"), {})
t.eq("saves move with it", fs.getSaveDirectory():match("[^/]+$"), "other_name")
t.eq("older saves leave the search path", fs.exists("w.txt"), false)
fs.setIdentity(identity)
t.eq("and come back", fs.read("w.txt"), "abc")
t.errors("a second source", function() fs.setSource("/") end, "Could not set source.", true)

-- A second init in the same boot cycle changes nothing.
local source, save = fs.getSource(), fs.getSaveDirectory()
t.ok("a second init", fs.init, "again")
t.eq("keeps the source and the saves", {fs.getSource(), fs.getIdentity(), fs.getSaveDirectory()},
	{source, identity, save})
t.eq("the game still reads", fs.getRealDirectory("main.lua"), source)
t.eq("saves still read", fs.read("w.txt"), "abc")
t.eq("and writes still land there", {fs.write("again.txt", "x"), fs.getRealDirectory("again.txt")}, {true, save})

t.errors("exists without a name", function() fs.exists() end,
	"bad argument #1 to 'exists' (string expected, got no value)", true)
t.errors("read of a table", function() fs.read({}) end, "bad argument #1 to 'read' (string expected, got table)", true)
t.errors("File method on a table", function() closed.getSize({}) end, "File expected, got table", true)
t.errors("FileData method on a File", function() fd.getFilename(closed) end, "FileData expected, got File", true)
t.errors("mount without a mount point", function() fs.mount("pack.zip") end, "bad argument #2 to 'mount'", true)
t.errors("seek to a string", function() closed:seek("x") end, "bad argument #1 to 'seek'", true)

t.done()
