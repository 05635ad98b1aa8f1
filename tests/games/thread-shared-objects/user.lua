-- One of the threads sharing an object: uses it the way its kind allows and
-- reports what it saw.
local kind, object, rounds, id, out = ...
require("dido.font")

local report = {id = id}

if kind == "rasterizer" then
	local widths = 0
	for round = 1, rounds do
		for c = 32, 126 do
			widths = widths + object:getGlyphData(c):getWidth()
			object:hasGlyphs("Shared glyphs")
			object:getGlyphCount()
		end
	end
	report.widths = widths
end

out:push(report)
