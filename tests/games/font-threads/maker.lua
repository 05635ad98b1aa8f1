-- One thread making and dropping TrueType faces on the shared library while
-- the others do the same; reports how many glyphs it drew.
local count, out = ...
require("dido.font")
local drawn = 0
for i = 1, count do
	local r = dido.font.newRasterizer(8 + i % 20, i % 2 == 0 and "mono" or "normal")
	if r:getGlyphData(65 + i % 26):getWidth() > 0 then drawn = drawn + 1 end
	r = nil
	if i % 4 == 0 then collectgarbage() end
end
out:push(drawn)
