-- Every Lua state runs the interpreter only and sees no system Lua folders.
local t = require("testing")

t.eq("jit is off", jit.status(), false)
t.eq("no native search path", package.cpath, "")
for template in package.path:gmatch("[^;]+") do
	t.truthy("path stays out of system folders: " .. template, not template:find("/usr/", 1, true))
end

-- Scripts reach exported engine functions by name; everything else stays hidden.
local ffi = require("ffi")
ffi.cdef[[
const char *dido_version();
int luaopen_dido_boot(void *L);
]]
t.eq("exported name resolves", ffi.string(ffi.C.dido_version()), dido._version)
t.truthy("unexported name is hidden", not pcall(function() return ffi.C.luaopen_dido_boot end))

t.done()
