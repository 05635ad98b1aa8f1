-- The clipboard as an X server holds it: SDL keeps its text in one window
-- property, and a property larger than the server takes in one request would
-- end the game (Xlib's answer to the server's refusal).
local t = require("testing")
local system = dido.system

system.setClipboardText("first words")
t.eq("a text round trip", system.getClipboardText(), "first words")

local huge = ("x"):rep(20 * 1024 * 1024)
t.errors("a text larger than the server takes", function() system.setClipboardText(huge) end,
	"Clipboard text too large: 20971520 bytes (at most ", true)
t.eq("leaves the clipboard as it was", system.getClipboardText(), "first words")
huge = nil
collectgarbage()

local large = ("y"):rep(4 * 1024 * 1024)
system.setClipboardText(large)
t.eq("a large text that fits", system.getClipboardText() == large, true)
t.done()
