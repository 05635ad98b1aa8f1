-- Holds the objects it is given until told to let go of one (or of all of
-- them), then collects and says so.
local inbox, outbox = ...
local held = {}
while true do
	local msg = inbox:demand()
	if msg == "quit" then break end
	if type(msg) == "table" then
		held[msg[1]] = msg[2]
	elseif msg == "all" then
		held = {}
		collectgarbage("collect")
		collectgarbage("collect")
		outbox:push(msg)
	else
		held[msg] = nil
		collectgarbage("collect")
		collectgarbage("collect")
		outbox:push(msg)
	end
end
