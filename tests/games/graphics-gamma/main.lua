-- Gamma-correct rendering: images are sRGB unless made linear, "normal"
-- canvases are sRGB, and a colour survives the round trip unchanged.
local t = require("testing")
local g = dido.graphics
local profile = os.getenv("DIDO_TEST_PROFILE") or "desktop"

local d = dido.image.newImageData(2, 2)
d:mapPixel(function() return 128, 64, 200, 255 end)
local srgb = g.newImage(d)
local linear = g.newImage(d, {linear = true})
local canvas = g.newCanvas(8, 8)

-- EGL's offscreen surfaces here are linear, so gamma correction falls back
-- to off there rather than draw dark; a window that can be sRGB keeps it.
local gamma = g.isGammaCorrect()
if profile == "desktop" then
	t.eq("gamma-correct", gamma, true)
elseif profile == "es3" then
	t.eq("gamma falls back on a linear screen", gamma, false)
end
-- Without gamma correction every image is plain, whatever was asked.
t.eq("linear flag as asked", {srgb:getFlags().linear, linear:getFlags().linear}, {false, gamma})
t.eq("normal canvases keep their name", canvas:getFormat(), "normal")

function dido.draw()
	g.clear(0, 0, 0, 255)
	canvas:renderTo(function()
		g.clear(0, 0, 0, 255)
		g.draw(srgb, 0, 0, 0, 4, 4)
		g.draw(linear, 4, 0, 0, 4, 4)
	end)
	local data = canvas:newImageData()
	if gamma then
		t.eq("an sRGB image survives an sRGB canvas", t.pixel(data, 1, 1), {128, 64, 200, 255})
		-- Linear texels are stored as given and encoded on the way out.
		t.truthy("a linear image is encoded " .. t.show(t.pixel(data, 5, 1)), t.close(t.pixel(data, 5, 1), {188, 137, 229, 255}, 1))
	else
		t.eq("without gamma both images are stored as given", {t.pixel(data, 1, 1), t.pixel(data, 5, 1)},
			{{128, 64, 200, 255}, {128, 64, 200, 255}})
	end

	-- Whatever the screen, an sRGB image shows its own colour on it.
	g.draw(srgb, 0, 0, 0, 4, 4)
	g.draw(canvas, 10, 0)
	local shot = t.screenshot(profile)
	t.eq("an sRGB image on the screen", t.pixel(shot, 1, 1), {128, 64, 200, 255})
	t.eq("a canvas on the screen", t.pixel(shot, 11, 1), {128, 64, 200, 255})
	t.done()
end
