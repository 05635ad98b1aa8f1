-- A machine whose GL is older than the engine needs (test.sh lowers Mesa's versions).
local t = require("testing")
local window = dido.window

t.eq("first try fails", window.setMode(320, 240), false)
t.eq("second try fails", window.setMode(320, 240, {msaa = 4}), false)
local w, h = window.getMode()
t.eq("no window", {window.isOpen(), w, h}, {false, 800, 600})
t.done()
