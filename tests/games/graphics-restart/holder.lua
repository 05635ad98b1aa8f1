-- Holds what it is given over its boot's end, and lets go of it when the
-- next boot says so.
local objects, ready = ...
require("dido.timer")
ready:push("holding")
local drop = dido.thread.getChannel("graphics-restart-drop")
while drop:getCount() == 0 do
	dido.timer.sleep(0.01)
end
drop:pop()
objects = nil
collectgarbage("collect")
collectgarbage("collect")
dido.thread.getChannel("graphics-restart-dropped"):push("dropped")
