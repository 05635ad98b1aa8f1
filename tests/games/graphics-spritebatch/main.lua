-- A sprite batch: many quads of one texture in one draw call, read back.
local t = require("testing")
local g = dido.graphics

local data = dido.image.newImageData(4, 4)
data:mapPixel(function() return 255, 255, 255, 255 end)
local image = g.newImage(data)
image:setFilter("nearest")

t.frames({
	function()
		local batch = g.newSpriteBatch(image, 2)
		t.eq("a SpriteBatch", batch:type(), "SpriteBatch")
		t.eq("ids from 1", {batch:add(0, 0), batch:add(8, 0)}, {1, 2})
		t.eq("full: 0 and nothing changes", {batch:add(16, 0), batch:getCount()}, {0, 2})
		t.errors("a nil quad with values after it", function() batch:add(nil, 10, 20) end, "Quad expected", true)
		t.eq("the texture comes back as an Image", batch:getTexture(), image)

		g.clear(0, 0, 0)
		g.setColor(255, 255, 255)
		local before = g.getStats().drawcalls
		g.draw(batch)
		t.eq("one draw call for the batch", g.getStats().drawcalls - before, 1)
		local shot = t.screenshot("two")
		t.color("the first sprite", t.pixel(shot, 1, 1), {255, 255, 255, 255})
		t.color("the second sprite", t.pixel(shot, 9, 1), {255, 255, 255, 255})
		t.color("between them", t.pixel(shot, 5, 1), {0, 0, 0, 255})
		t.color("no third", t.pixel(shot, 17, 1), {0, 0, 0, 255})
	end,
	function()
		local batch = g.newSpriteBatch(image, 10, "static")
		batch:add(0, 0)
		batch:setColor(300, 0, 0)
		t.eq("colour bytes keep their low 8 bits", {batch:getColor()}, {44, 0, 0, 255})
		batch:setColor(0, 255, 0)
		batch:add(8, 0)
		local quad = g.newQuad(0, 0, 2, 2, 4, 4)
		batch:add(quad, 16, 0)
		-- set on a slot past the count is kept, not drawn; a quad there is ignored.
		batch:set(5, 24, 0)
		batch:set(5, quad, 32, 0)
		t.eq("count", batch:getCount(), 3)
		-- Ids start at 1: below that nothing is replaced, and nothing added.
		for _, id in ipairs({0, -1, -2 ^ 31, 0 / 0}) do batch:set(id, 40, 0) end
		t.eq("set with an id below 1 adds nothing", batch:getCount(), 3)
		g.clear(0, 0, 0)
		g.draw(batch, 0, 10)
		local shot = t.screenshot("colours")
		t.color("a sprite added before the colour keeps white", t.pixel(shot, 1, 11), {255, 255, 255, 255})
		t.color("a green sprite", t.pixel(shot, 9, 11), {0, 255, 0, 255})
		t.color("a quad sprite, green too, is 2 pixels", t.pixel(shot, 17, 11), {0, 255, 0, 255})
		t.color("and no more", t.pixel(shot, 18, 11), {0, 0, 0, 255})
		t.color("slot 5 is not drawn", t.pixel(shot, 25, 11), {0, 0, 0, 255})
		batch:setColor()
		t.eq("no colour", select("#", batch:getColor()), 0)

		batch:setBufferSize(1)
		t.eq("a smaller buffer keeps the first sprites", {batch:getBufferSize(), batch:getCount()}, {1, 1})
		batch:setBufferSize(4)
		t.eq("growing does not bring the others back", batch:getCount(), 1)
		t.errors("size below 1", function() batch:setBufferSize(0) end, "Invalid SpriteBatch size.", true)
		t.errors("a bad usage", function() g.newSpriteBatch(image, 10, "often") end, "Invalid SpriteBatch usage hint: often", true)
		t.errors("the usage is read when given", function() g.newSpriteBatch(image, 10, nil) end, "bad argument #3", true)
		t.eq("10.9 sprites hold 10", g.newSpriteBatch(image, 10.9):getBufferSize(), 10)
		batch:clear()
		t.eq("cleared", batch:getCount(), 0)
	end,
	function()
		-- Each sprite alone: its lit pixels and their bounds {n, minx, maxx, miny, maxy}.
		local batch = g.newSpriteBatch(image, 1)
		local quad = g.newQuad(0, 0, 2, 2, 4, 4)
		t.cases("a sprite lands where its transform says", {
			{name = "nil: at the origin", args = {nil}, want = {16, 0, 3, 0, 3}},
			{name = "sy defaults to sx", args = {10, 5, 0, 2}, want = {64, 10, 17, 5, 12}},
			{name = "sy of its own", args = {10, 5, 0, 2, 1}, want = {32, 10, 17, 5, 8}},
			{name = "turned a quarter", args = {20, 5, math.pi / 2}, want = {16, 16, 19, 5, 8}},
			{name = "an origin", args = {30, 10, 0, 1, 1, 2, 2}, want = {16, 28, 31, 8, 11}},
			{name = "sheared", args = {40, 4, 0, 1, 1, 0, 0, 0.5}, want = {16, 40, 45, 4, 7}},
			{name = "a quad, scaled", args = {quad, 50, 5, 0, 3}, want = {36, 50, 55, 5, 10}},
		}, function(c)
			batch:clear()
			batch:add(unpack(c.args, 1, table.maxn(c.args) == 0 and 1 or table.maxn(c.args)))
			g.clear(0, 0, 0)
			g.draw(batch)
			return {t.ink(g.newScreenshot(), 0, 0, 63, 31)}, c.want
		end)
		t.errors("an Image where the quad goes", function() batch:add(image, 1, 2) end, "number expected", true)
	end,
	function()
		-- 10,000 sprites of one pixel, each coloured by its own index, tile a
		-- 100x100 canvas: one draw call, and every pixel holds its sprite.
		local dot = dido.image.newImageData(1, 1)
		dot:setPixel(0, 0, 255, 255, 255, 255)
		local pixel = g.newImage(dot)
		pixel:setFilter("nearest")
		local batch = g.newSpriteBatch(pixel, 10000, "static")
		for i = 0, 9999 do
			batch:setColor(i % 256, math.floor(i / 256), 77)
			batch:add(i % 100, math.floor(i / 100))
		end
		local canvas = g.newCanvas(100, 100)
		g.setCanvas(canvas)
		g.clear(0, 0, 0, 0)
		local before = g.getStats().drawcalls
		g.draw(batch)
		local calls = g.getStats().drawcalls - before
		g.setCanvas()
		t.eq("10,000 sprites in one draw call", calls, 1)
		local data = canvas:newImageData()
		local wrong = {}
		for i = 0, 9999 do
			local r, gr, b, a = data:getPixel(i % 100, math.floor(i / 100))
			if r ~= i % 256 or gr ~= math.floor(i / 256) or b ~= 77 or a ~= 255 then
				wrong[#wrong + 1] = ("sprite %d: %d,%d,%d,%d"):format(i, r, gr, b, a)
				if #wrong == 5 then break end
			end
		end
		t.eq("every sprite where its transform puts it, in its colour", wrong, {})
		g.clear(0, 0, 0)
		g.draw(canvas, 0, 0, 0, 0.5, 0.3)
		t.screenshot("ten-thousand")
	end,
})
