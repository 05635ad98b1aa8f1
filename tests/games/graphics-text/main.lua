-- Text on the screen with the built-in font: print, printf in every
-- alignment, Text objects, and the measurements behind them.
local t = require("testing")
local g = dido.graphics

local ink = t.ink

local frames = {}

frames[#frames + 1] = function()
	local font = g.getFont()
	t.eq("the default font is a Font", font:type(), "Font")
	t.eq("the same object every time", g.getFont(), font)
	t.eq("12 pixels high", font:getHeight(), 14)
	t.truthy("a width for Hello", font:getWidth("Hello") > 20)
	t.eq("two lines measure the wider", font:getWidth("Hi\nHello"), font:getWidth("Hello"))
	t.eq("empty text is 0 wide", font:getWidth(""), 0)
	t.errors("bad UTF-8 is refused", function() font:getWidth("\255") end, "UTF-8 decoding error: Invalid UTF-8", true)

	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	g.print("Hello", 10, 10)
	local shot = t.screenshot("print")
	local n, minx, maxx, miny, maxy = ink(shot, 0, 0, 199, 119)
	t.truthy("Hello leaves ink: " .. n, n > 40)
	t.truthy("starting near the pen", minx >= 10 and minx <= 12)
	t.truthy("as wide as measured", maxx - 10 <= font:getWidth("Hello") and maxx - 10 >= font:getWidth("Hello") - 3)
	t.truthy("within the line", miny >= 10 and maxy < 10 + font:getHeight() + 2)
end

frames[#frames + 1] = function()
	local big = g.newFont(48)
	t.eq("a 48-pixel font", big:getHeight() > 48, true)
	g.clear(0, 0, 0)
	g.setFont(big)
	g.setColor(255, 0, 0)
	g.print("Ag", 0, 0)
	local shot = t.screenshot("big")
	local n = ink(shot, 0, 0, 199, 119)
	t.truthy("big glyphs leave more ink: " .. n, n > 600)
	local red = 0
	for y = 0, 119 do
		for x = 0, 199 do
			local r, gr = shot:getPixel(x, y)
			if r > 127 and gr < 50 then red = red + 1 end
		end
	end
	t.truthy("in the colour set: " .. red, red > 600)
	g.setFont(g.newFont(12))
end

frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	local text = "one two three four"
	local w = 60
	local font = g.getFont()
	local width, lines = font:getWrap(text, w)
	t.truthy("wrapped into lines: " .. #lines, #lines >= 2)
	t.truthy("no line past the limit", width <= w)
	for i, align in ipairs({"left", "center", "right", "justify"}) do
		g.printf(text, (i - 1) * 50, 0, 40 + 0 * w, align)
	end
	t.errors("a bad alignment", function() g.printf("x", 0, 0, 10, "middle") end, "Incorrect alignment: middle", true)
	local shot = t.screenshot("printf")
	for i = 1, 4 do
		local n, minx, maxx = ink(shot, (i - 1) * 50, 0, (i - 1) * 50 + 49, 119)
		t.truthy("column " .. i .. " has text", n > 20)
		t.truthy("column " .. i .. " stays inside its wrap box", minx >= (i - 1) * 50 and maxx <= (i - 1) * 50 + 41)
	end
	local _, leftmin = ink(shot, 0, 0, 49, 13)
	local _, _, rightmax = ink(shot, 100, 0, 149, 13)
	t.truthy("left starts at the box", leftmin <= 2)
	t.truthy("right ends at the box", rightmax >= 100 + 36)
end

frames[#frames + 1] = function()
	local font = g.getFont()
	local text = g.newText(font, "Score")
	t.eq("a Text", text:type(), "Text")
	t.eq("its width is the font's", text:getWidth(), font:getWidth("Score"))
	t.eq("add returns the next index", text:add("Lives", 0, 20), 2)
	t.eq("the first entry's width", text:getWidth(1), font:getWidth("Score"))
	t.eq("past the last entry", text:getWidth(5), 0)
	text:set({{255, 0, 0}, "Red", {0, 255, 0}, "Green"})
	t.eq("set replaces every entry", text:add("x"), 2)
	text:set()
	t.eq("set with nothing empties it", text:getWidth(), 0)
	t.errors("set with a limit needs an alignment", function() text:set("x", 10) end, "bad argument #3", true)
	t.errors("a bad align name", function() text:setf("x", 10, "middle") end, "Invalid align mode: middle", true)

	-- The same string through a Text and through print lands on the same pixels.
	text:set("Same")
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	g.draw(text, 10, 10)
	g.print("Same", 10, 60)
	local shot = t.screenshot("text-object")
	local a, ax0, ax1, ay0, ay1 = ink(shot, 0, 0, 199, 49)
	local b, bx0, bx1, by0, by1 = ink(shot, 0, 50, 199, 119)
	t.eq("same ink", a, b)
	t.eq("same box", {ax0, ax1, ay0 + 50}, {bx0, bx1, by0})
end

frames[#frames + 1] = function()
	-- Many large glyphs make the atlas grow; everything still draws.
	local font = g.newFont(64)
	local s = {}
	for c = 33, 126 do s[#s + 1] = string.char(c) end
	s = table.concat(s)
	g.clear(0, 0, 0)
	g.setFont(font)
	g.setColor(255, 255, 255)
	g.print(s, 0, 0)
	g.print("Hi", 0, 40)
	local shot = t.screenshot("atlas")
	t.truthy("after growth the text still draws", ink(shot, 0, 40, 199, 119) > 200)
	t.truthy("the font's textures were counted", g.getStats().fonts >= 3)
	g.setFont(g.newFont(12))
	t.eq("colour bytes keep their low 8 bits", pcall(g.print, {{300, -1, 0}, "x"}, 0, 0), true)
end

frames[#frames + 1] = function()
	-- A font's advances, kerning and line height come from files and scripts;
	-- measures past what an int holds saturate instead of overflowing.
	local fs = dido.filesystem
	local max, min = 2147483647, -2147483648
	local strip = dido.image.newImageData(4, 2)
	strip:setPixel(1, 0, 255, 255, 255, 255)
	strip:setPixel(2, 0, 255, 255, 255, 255)
	local wide = g.newImageFont(strip, "a", 2e9)
	t.eq("two huge advances", wide:getWidth("aa"), max)
	t.eq("the widest of the lines", wide:getWidth("a\naaa"), max)
	t.eq("a wrapped line's width", (wide:getWrap("aaa", 1e30)), max)
	t.eq("a Text's width", g.newText(wide, "aaa"):getWidth(), max)
	t.eq("a formatted Text's width", g.newText(wide):addf("aaa", 1e30, "left"), 1)

	fs.write("wide.fnt", table.concat({
		"info unicode=1",
		"char id=65 x=0 y=0 width=1 height=1 xadvance=2000000000",
		"char id=66 x=0 y=0 width=1 height=1 xadvance=-2000000000",
		"kerning first=66 second=66 amount=-2000000000",
	}, "\n"))
	local bm = g.newFont("wide.fnt", dido.image.newImageData(2, 2))
	t.eq("BMFont advances past an int", bm:getWidth("AAA"), max)
	t.eq("negative advances past an int measure 0", bm:getWidth("BBB"), 0)
	g.setFont(bm)
	g.print("AABB", 0, 0)
	g.printf("AA BB", 0, 0, 100, "right")

	local font = g.newFont(12)
	for _, case in ipairs({{0 / 0, 0}, {1 / 0, max}, {-1 / 0, min}, {1e30, max}}) do
		font:setLineHeight(case[1])
		local text = g.newText(font, "a\nb\nc")
		t.eq("three lines at line height " .. tostring(case[1]), text:getHeight(), case[2])
		local wrapped = g.newText(font)
		wrapped:addf("a b c", 1, "left")
		t.eq("wrapped into three lines at " .. tostring(case[1]), wrapped:getHeight(), case[2])
	end
	g.setFont(g.newFont(12))
end

t.frames(frames)
