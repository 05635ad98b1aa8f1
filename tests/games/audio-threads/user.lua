-- Turns the shared Sources' switches and reads them back, as the main thread
-- does, and clones them meanwhile.
local sources, rounds, out = ...
require("dido.audio")
local seen = 0
for i = 1, rounds do
	for _, s in ipairs(sources) do
		s:setLooping(i % 2 == 0)
		s:setRelative(i % 3 == 0)
		s:setVolume(i % 2 == 0 and 0.5 or 1)
		s:setPosition(i, 0, 0)
		-- A clone copies the settings while the other threads turn them.
		if i % 10 == 0 then s:clone() end
		if type(s:isLooping()) == "boolean" and type(s:isRelative()) == "boolean" then
			seen = seen + 1
		end
	end
end
out:push(seen)
