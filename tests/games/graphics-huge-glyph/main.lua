-- A font so large that its glyphs cannot go in its textures: the glyph is
-- refused from its measured size, before anything renders it (rendered, one
-- such glyph takes about a gigabyte).
local t = require("testing")
local g = dido.graphics

local TOO_LARGE = "^Glyph U%+0041 %(%d+x%d+ pixels%) is too large for the font's textures%.$"

local function err(f)
	local ok, e = pcall(f)
	return not ok and tostring(e):gsub("^.-:%d+: ", "") or "no error"
end

local huge = g.newFont(30000)
local mono = g.newFont(30000, "mono")
local fine = g.newFont(40)

t.cases("a glyph past the textures is refused", {
	{name = "measured", f = function() return huge:getWidth("A") end},
	{name = "mono", f = function() return mono:getWidth("A") end},
	{name = "wrapped", f = function() return huge:getWrap("A", 100) end},
	{name = "in a Text", f = function() return g.newText(huge, "A") end},
	{name = "again", f = function() return huge:getWidth("A") end},
}, function(c)
	local message = err(c.f)
	return message:match(TOO_LARGE) ~= nil, true
end)

t.truthy("an empty glyph of the huge font still measures", huge:getWidth(" ") > 1000)
t.truthy("a glyph that fits renders", fine:getWidth("A") > 10)

local frames = 0
function dido.draw()
	frames = frames + 1
	if frames == 1 then
		g.setFont(huge)
		t.truthy("printed with the huge font", err(function() g.print("A", 0, 0) end):match(TOO_LARGE) ~= nil)
		g.setFont(fine)
		g.setColor(255, 255, 255)
		g.print("A", 4, -8)
		local shot = t.screenshot("fits")
		local lit = 0
		for y = 0, shot:getHeight() - 1 do
			for x = 0, shot:getWidth() - 1 do
				if select(1, shot:getPixel(x, y)) > 128 then lit = lit + 1 end
			end
		end
		t.truthy("the glyph that fits is drawn", lit > 20)
		t.done()
	end
end
