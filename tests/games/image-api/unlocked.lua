-- Proves an ImageData is unlocked: blocks until the lock is free, then reports.
require("dido.image")
local img, channel = ...
img:setPixel(0, 0, 9, 8, 7, 6)
channel:push("set")
