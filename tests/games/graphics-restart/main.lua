-- Graphics objects that outlive their boot, in a named channel or held by a
-- thread of the ended boot, draw right in the next boot's context, and
-- nothing of the next boot is harmed: not when they are drawn, not when the
-- thread lets go of them there.
local t = require("testing")
local g = dido.graphics
local fs = dido.filesystem
local px = t.pixel

local boot = (tonumber((fs.read("boots.txt"))) or 0) + 1
fs.write("boots.txt", tostring(boot))
local kept = dido.thread.getChannel("graphics-restart-kept")

local function solid(r, gr, b, size)
	local d = dido.image.newImageData(size or 4, size or 4)
	d:mapPixel(function() return r, gr, b, 255 end)
	local img = g.newImage(d)
	img:setFilter("nearest", "nearest")
	return img
end

local function filledCanvas(r, gr, b)
	local c = g.newCanvas(16, 16)
	g.setCanvas(c)
	g.clear(r, gr, b, 255)
	g.setCanvas()
	return c
end

local blueShader = "vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return vec4(0.0, 0.0, 1.0, 1.0); }"

if boot == 1 then
	-- A thread of this boot holds some of them and drops them in the next:
	-- made first, they have the names the next boot's first objects get.
	local ready = dido.thread.newChannel()
	local held = {}
	for i = 1, 4 do
		held[#held + 1] = solid(0, 0, 255)
		held[#held + 1] = filledCanvas(0, 0, 255)
		held[#held + 1] = g.newShader(blueShader)
		local b = g.newSpriteBatch(solid(0, 0, 255), 4)
		b:add(0, 0)
		held[#held + 1] = b
	end
	holder = dido.thread.newThread("holder.lua")
	holder:start(held, ready)
	held = nil
	t.eq("the thread holds them", ready:demand(5), "holding")
	collectgarbage("collect")
	collectgarbage("collect")
	local yellow = solid(255, 255, 0)
	local batch = g.newSpriteBatch(yellow, 8)
	batch:add(0, 0, 0, 4, 4)
	local mesh = g.newMesh({{0, 0, 0, 0}, {16, 0, 1, 0}, {16, 16, 1, 1}, {0, 16, 0, 1}}, "fan")
	-- Changed after it was made: its buffer is in a write cycle when the boot ends.
	for i = 1, 4 do
		local x, y, u, v = mesh:getVertex(i)
		mesh:setVertex(i, x, y, u, v, 255, 0, 255, 255)
	end
	local font = g.newFont(14)
	local text = g.newText(font, "WW")
	-- Written to since it was last drawn, as the boot ends.
	local lone = g.newSpriteBatch(yellow, 4)
	g.draw(lone)
	lone:add(0, 0, 0, 4, 4)
	kept:push({
		image = solid(255, 0, 0),
		canvas = filledCanvas(0, 255, 0),
		shader = g.newShader(blueShader),
		batch = batch,
		lone = lone,
		mesh = mesh,
		font = font,
		text = text,
	})

	function dido.update()
		dido.event.quit()
	end
	return
end

-- The next boot's own objects first, so that names a kept object still held
-- from the last context would stand for these.
local grey = solid(128, 128, 128)
local own = filledCanvas(128, 128, 128)
local o = kept:pop()
t.truthy("the objects came over the restart", o ~= nil)
-- A canvas's pixels live in its context only: it comes back cleared, and
-- draws what it is given here.
t.color("the kept canvas starts cleared", px(o.canvas:newImageData(), 4, 4), {0, 0, 0, 0})
g.setCanvas(o.canvas)
g.clear(0, 255, 0, 255)
g.setCanvas()

local function drawKept()
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	g.draw(o.image, 0, 0, 0, 4, 4)
	g.draw(o.canvas, 16, 0)
	g.setShader(o.shader)
	g.rectangle("fill", 32, 0, 16, 16)
	g.setShader()
	g.draw(o.batch, 48, 0)
	g.draw(o.mesh, 64, 0)
	g.draw(o.lone, 80, 0)
	g.draw(o.text, 96, 0)
	g.setFont(o.font)
	g.print("W", 96, 16)
	g.draw(grey, 0, 16, 0, 4, 4)
end

local cells = {
	{"image", 8, 8, {255, 0, 0, 255}},
	{"canvas", 24, 8, {0, 255, 0, 255}},
	{"shader", 40, 8, {0, 0, 255, 255}},
	{"sprite batch", 56, 8, {255, 255, 0, 255}},
	{"mesh after setVertex", 72, 8, {255, 0, 255, 255}},
	{"sprite batch written as the boot ended", 88, 8, {255, 255, 0, 255}},
	{"the next boot's own image", 8, 24, {128, 128, 128, 255}},
}

local function checkScreen(label, shot)
	for _, c in ipairs(cells) do
		t.color(label .. ": " .. c[1], px(shot, c[2], c[3]), c[4])
	end
	t.truthy(label .. ": the text", (t.ink(shot, 96, 0, 127, 15)) > 10)
	t.truthy(label .. ": the font", (t.ink(shot, 96, 16, 127, 31)) > 5)
end

-- The own canvas is drawn to and read back every frame: a name of the last
-- context deleted in this one breaks it.
local function checkOwnCanvas(label)
	g.setCanvas(own)
	g.clear(10, 20, 30, 255)
	g.draw(grey, 4, 4)
	g.setCanvas()
	local ok, data = pcall(function() return own:newImageData() end)
	t.truthy(label .. ": the own canvas reads back", ok)
	if ok then
		t.color(label .. ": its clear", px(data, 0, 0), {10, 20, 30, 255})
		t.color(label .. ": its image", px(data, 5, 5), {128, 128, 128, 255})
	else
		print(data)
	end
end

local frame, droppedAt = 0, nil
local droppedChannel = dido.thread.getChannel("graphics-restart-dropped")
function dido.draw()
	frame = frame + 1
	checkOwnCanvas("frame " .. frame)
	drawKept()
	if frame == 1 then
		checkScreen("drawn in the next boot", t.screenshot("kept"))
		dido.thread.getChannel("graphics-restart-drop"):push("now")
	elseif droppedAt == nil then
		if droppedChannel:getCount() > 0 then
			droppedAt = frame
		elseif frame > 500 then
			t.truthy("the thread let go of its objects", false)
			t.done()
		end
	elseif frame == droppedAt + 3 then
		-- The thread's objects are deleted before this boot draws again.
		checkScreen("after the thread let go", t.screenshot("after-drop"))
		t.done()
	end
end
