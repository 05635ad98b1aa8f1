-- dido.mouse without a window: nothing to grab, and it does not fail.
local t = require("testing")
local mouse = dido.mouse
t.eq("no window module", dido.window, nil)
mouse.setGrabbed(true)
t.eq("nothing grabbed", mouse.isGrabbed(), false)
t.eq("positions are numbers", {type(mouse.getX()), type(mouse.getY())}, {"number", "number"})
mouse.setPosition(1e300, -1e300)
t.eq("isDown with nothing held", mouse.isDown(1, 2, 3), false)
t.done()
