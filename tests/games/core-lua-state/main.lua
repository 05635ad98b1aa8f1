-- Every Lua state runs the interpreter only and sees no system Lua folders.
local t = require("testing")

t.eq("jit is off", jit.status(), false)
t.eq("no native search path", package.cpath, "")
for template in package.path:gmatch("[^;]+") do
	t.truthy("path stays out of system folders: " .. template, not template:find("/usr/", 1, true))
end

t.done()
