-- Every Lua state runs the interpreter only and sees no system Lua folders.
local t = require("testing")

t.eq("jit is off", jit.status(), false)
t.eq("no native search path", package.cpath, "")
t.eq("no Lua search path", package.path, "")

-- A script beside the process, outside the game, is out of reach; the game's own are found.
local stray = assert(io.open("stray.lua", "w"))
stray:write("return 'from the working directory'")
stray:close()
t.eq("nothing from the working directory", (pcall(require, "stray")), false)
os.remove("stray.lua")
t.eq("the game's modules load", type(require("testing")), "table")

-- Scripts reach exported engine functions by name; everything else stays hidden.
local ffi = require("ffi")
ffi.cdef[[
const char *dido_version();
int luaopen_dido_boot(void *L);
]]
t.eq("exported name resolves", ffi.string(ffi.C.dido_version()), dido._version)
t.truthy("unexported name is hidden", not pcall(function() return ffi.C.luaopen_dido_boot end))

t.done()
