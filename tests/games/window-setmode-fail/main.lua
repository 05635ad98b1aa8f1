-- A mode the system cannot give (a window too large) fails, and the game
-- keeps its window as it was, with the objects it made and drawing on.
local t = require("testing")
local window, g = dido.window, dido.graphics

local pixels = dido.image.newImageData(8, 8)
pixels:mapPixel(function() return 255, 0, 0, 255 end)
local image = g.newImage(pixels)
local before = {window.getMode()}

-- Each: what setMode returns, whether a window is open, the mode and the
-- drawable's size after it.
t.cases("an impossible mode fails and the old one stays", {
	{name = "too wide and too high", 100000, 100000},
	{name = "too high", 64, 100000},
	{name = "too wide, with settings", 100000, 48, {resizable = false, borderless = true}},
}, function(case)
	local result = window.setMode(case[1], case[2], case[3])
	return {result, window.isOpen(), {window.getMode()}, {g.getDimensions()}}, {false, true, before, {64, 48}}
end)

local frames = 0
function dido.draw()
	frames = frames + 1
	g.clear(0, 0, 255)
	g.setColor(255, 255, 255)
	g.draw(image, 0, 0, 0, 2, 2)
	g.setColor(0, 255, 0)
	g.rectangle("fill", 40, 30, 10, 10)
	if frames == 3 then
		local shot = t.screenshot("after")
		t.eq("the screen is the old size", {shot:getDimensions()}, {64, 48})
		t.eq("the image made before is drawn", {shot:getPixel(4, 4)}, {255, 0, 0, 255})
		t.eq("a shape is drawn", {shot:getPixel(45, 35)}, {0, 255, 0, 255})
		t.eq("the clear colour shows", {shot:getPixel(60, 4)}, {0, 0, 255, 255})
		-- A mode that can be had still changes it.
		t.eq("a possible mode is set", window.setMode(80, 60), true)
		t.eq("and is in force", {window.getMode()}, {80, 60, select(3, window.getMode())})
		t.done()
	end
end
