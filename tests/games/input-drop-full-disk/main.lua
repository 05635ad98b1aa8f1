-- A document dropped on the game, in a folder on a full disk (a 256 KiB
-- tmpfs, DROP_DIR), saved over with its DroppedFile: a save that cannot be
-- written whole leaves the old document, and a close that fails says so and
-- lets the file go.
local t = require("testing")
local ffi = require("ffi")
local cdef = assert(io.open(assert(os.getenv("DIDO_SERVICES_CDEF"))))
ffi.cdef(cdef:read("*a"))
cdef:close()

local dir = assert(os.getenv("DROP_DIR"))
local old = ("%-39s\n"):format("the old document"):rep(100)
local new = ("%-39s\n"):format("the new document, longer than the old"):rep(250)
local page = ("f"):rep(4096)

local function put(name, text)
	local f = assert(io.open(dir .. "/" .. name, "wb"))
	f:write(text)
	f:close()
end

local function document()
	local f = assert(io.open(dir .. "/doc.txt", "rb"))
	local text = f:read("*a")
	f:close()
	return text == old and "old" or text == new and "new" or ("%d other bytes"):format(#text)
end

-- Page-sized appends until one fails leave no page free.
local function fill()
	local f = assert(io.open(dir .. "/filler.bin", "ab"))
	f:setvbuf("no")
	while f:write(page) do end
	f:close()
end

put("doc.txt", old)
fill()

-- Whether the document opened, and whether the write and the close both
-- worked (where a buffered write fails is the C library's business).
local function save(doc, buffer)
	local opened = doc:open("w")
	if buffer then
		doc:setBuffer("full", 1024)
	end
	local wrote = doc:write(new)
	return {opened, doc:close() and wrote}
end

function dido.filedropped(doc)
	t.cases("a save over the document on a full disk", {
		{name = "unbuffered", buffer = false},
		{name = "buffered", buffer = true},
	}, function(c)
		return {save(doc, c.buffer), document(), doc:isOpen()}, {{true, false}, "old", false}
	end)

	-- The bytes wait in the buffer (past the document's last page); the close
	-- cannot write them, says so, lets the file go and leaves it as it was.
	doc:open("a")
	doc:setBuffer("full", 1024)
	t.eq("a buffered append the disk cannot take", {doc:write(("x"):rep(200)), doc:close(), doc:isOpen(), document()},
		{true, false, false, "old"})
	doc:open("a")
	doc:setBuffer("none")
	t.eq("an append the disk cannot take", {doc:write(("x"):rep(200)), document(), doc:close()}, {false, "old", true})
	t.eq("the closed file stays closed", {doc:close(), doc:getMode()}, {false, "c"})

	-- Another handle appends while this one's bytes wait in its buffer: the
	-- failed close cuts off only what this one sent.
	doc:setBuffer("full", 1024)
	doc:open("a")
	local wrote = doc:write("A1\n")
	local other = assert(io.open(dir .. "/doc.txt", "ab"))
	other:write("B-important\n")
	other:close()
	t.eq("a failed append keeps another handle's", {wrote, doc:write(("x"):rep(200)), doc:close(), (function()
		local f = assert(io.open(dir .. "/doc.txt", "rb"))
		local text = f:read("*a")
		f:close()
		return text == old .. "B-important\n"
	end)()}, {true, true, false, true})
	put("doc.txt", old)

	os.remove(dir .. "/filler.bin")
	t.eq("with room, the save replaces the document", {save(doc), document()}, {{true, true}, "new"})
	t.done()
end

ffi.C.zsim_push_drop(dir .. "/doc.txt", 0)

function dido.update()
	if dido.timer.getTime() > 60 then
		print("the drop never arrived")
		os.exit(1, true)
	end
end
