-- A graphics module that only records stands in for the renderer, registered
-- before the window opens so it sees the window's calls from the start.
local ffi = require("ffi")
local cdef = assert(io.open(assert(os.getenv("DIDO_SERVICES_CDEF"))))
ffi.cdef(cdef:read("*a"))
cdef:close()
assert(ffi.C.zsim_graphics_install() == 1)

function dido.conf(t)
	t.window.width = 320
	t.window.height = 200
	t.modules.audio = false
	t.modules.sound = false
	t.modules.graphics = false
end
