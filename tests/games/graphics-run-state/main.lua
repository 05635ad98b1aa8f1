-- What is gathered goes out under the state it was drawn under: a pixel
-- shader that reads screen_coords draws on the screen, then a canvas is set.
-- The gathered rectangle must still see the screen's rows, not the canvas's.
local t = require("testing")
local g = dido.graphics
local profile = os.getenv("DIDO_TEST_PROFILE") or "desktop"
local W, H = g.getDimensions()

-- Red in the top half of what the shader draws into, blue in the bottom.
local halves = g.newShader([[
vec4 effect(vec4 color, Image tex, vec2 tc, vec2 sc)
{
	return sc.y < 48.0 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0);
}
]])
local dot = g.newImage(dido.image.newImageData(1, 1))
local canvas = g.newCanvas(32, 64)

-- Each case draws a screen-filling rectangle under the shader, does what
-- may keep the run open, then sets a canvas: that sends the run.
local cases = {
	{name = "at once"},
	{name = "after getStats", between = function() g.getStats() end},
	{name = "after a texture change", between = function()
		g.draw(dot, -10, -10)
		g.rectangle("fill", 0, 0, W, H)
	end},
	{name = "after a smooth line and a colour", between = function()
		g.setLineStyle("smooth")
		g.line(-5, -5, -1, -1)
		g.setColor(255, 255, 255)
		g.setLineStyle("rough")
	end},
	{name = "after drawables of their own", between = function()
		-- Each sends the run before it, then goes out itself, off the screen.
		local mesh = g.newMesh({{-20, -20}, {-10, -20}, {-10, -10}}, "triangles")
		local sprites = g.newSpriteBatch(dot, 4)
		sprites:add(-10, -10)
		local particles = g.newParticleSystem(dot, 4)
		particles:emit(4)
		local text = g.newText(g.getFont(), "x")
		for _, d in ipairs({mesh, sprites, particles, text}) do
			g.draw(d, -50, -50)
			g.rectangle("fill", 0, 0, W, H)
		end
	end},
}
if g.getSystemLimits().multicanvas >= 2 then
	cases[#cases + 1] = {name = "to two canvases", canvases = {canvas, g.newCanvas(32, 64)}}
end

local function run(case)
	g.setCanvas()
	g.clear(0, 0, 0, 255)
	g.setColor(255, 255, 255)
	g.setShader(halves)
	g.rectangle("fill", 0, 0, W, H)
	if case.between then case.between() end
	if case.canvases then g.setCanvas(unpack(case.canvases)) else g.setCanvas(canvas) end
	g.rectangle("fill", 0, 0, 32, 64)
	g.setCanvas()
	g.setShader()
	local shot = t.screenshot(case.name:gsub(" ", "-") .. "-" .. profile)
	local inCanvas = canvas:newImageData()
	return {t.pixel(shot, 2, 2), t.pixel(shot, 2, H - 3), t.pixel(inCanvas, 2, 2), t.pixel(inCanvas, 2, 60)},
		{{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}}
end

t.frames({
	function()
		t.cases("the screen's run keeps the screen's rows", cases, run)
		-- The other way: a canvas's run sent by going back to the screen.
		g.setCanvas(canvas)
		g.clear(0, 0, 0, 255)
		g.setShader(halves)
		g.rectangle("fill", 0, 0, 32, 64)
		g.setCanvas()
		g.setShader()
		local data = canvas:newImageData()
		t.eq("the canvas's run keeps the canvas's rows", {t.pixel(data, 2, 2), t.pixel(data, 2, 60)},
			{{255, 0, 0, 255}, {0, 0, 255, 255}})
	end,
})
