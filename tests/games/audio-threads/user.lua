-- Turns the shared Sources' switches and reads them back, as the main thread does.
local sources, rounds, out = ...
require("dido.audio")
local seen = 0
for i = 1, rounds do
	for _, s in ipairs(sources) do
		s:setLooping(i % 2 == 0)
		s:setRelative(i % 3 == 0)
		if type(s:isLooping()) == "boolean" and type(s:isRelative()) == "boolean" then
			seen = seen + 1
		end
	end
end
out:push(seen)
