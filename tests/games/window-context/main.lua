-- Which context the window made, as test.sh arranges the machine: DIDO_EXPECT
-- is the start of the GL version text, or "desktop".
local t = require("testing")

local expect = assert(os.getenv("DIDO_EXPECT"))
local name, version = dido.graphics.getRendererInfo()
if expect == "desktop" then
	t.eq("desktop GL: " .. version, name == "OpenGL" and version:find("^%d+%.%d") ~= nil, true)
else
	t.eq("context " .. version, version:sub(1, #expect), expect)
end
t.eq("the window is open", dido.window.isOpen(), true)
t.done()
