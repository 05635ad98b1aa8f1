-- Files larger than one system read or write moves at once come in and go out
-- whole, or the call says it failed; none is cut short in silence.
local t = require("testing")
local fs = dido.filesystem

local SIZE, PART = 2200000000, 2147483000

local s, n = fs.read("big.bin", PART)
t.eq("read of 2 GiB less a little", {n, #s, s:sub(-4)}, {PART, PART, "MID!"})
s = nil
collectgarbage()

local f = fs.newFile("big.bin", "r")
s, n = f:read(PART)
t.eq("File:read of the same", {n, s and s:sub(-4)}, {PART, "MID!"})
t.eq("the position after it", f:tell(), PART)
f:close()
s = nil
collectgarbage()

-- The whole file is longer than a Lua string can be: refused, and nothing read
-- for it is kept.
t.eq("read of the whole file", {fs.read("big.bin")}, {nil, "File is too large to read into a string."})
collectgarbage()
f = fs.newFile("big.bin", "r")
t.eq("File:read of the whole file", {f:read()}, {nil, "File is too large to read into a string."})
f:close()
collectgarbage()

local data = fs.newFileData("big.bin")
t.eq("FileData of the whole file", data:getSize(), SIZE)

t.truthy("written whole to the save folder", fs.write("copy.bin", data))
t.eq("the copy's size", fs.getSize("copy.bin"), SIZE)
data = nil
collectgarbage()

f = fs.newFile("copy.bin", "r")
t.truthy("seek to the copy's end", f and f:seek(SIZE - 4))
t.eq("the copy ends as the file did", f and f:read(4), "END!")
if f then f:close() end
fs.remove("copy.bin")

t.done()
