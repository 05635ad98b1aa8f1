-- A Lua thread that lets go of the last reference to a graphics object
-- deletes it there, while the main thread has draws gathered and not yet
-- sent: those draws still reach the screen, and drawing goes on.
local t = require("testing")
local g = dido.graphics
local px = t.pixel

local function solid(r, gr, b)
	local d = dido.image.newImageData(4, 4)
	d:mapPixel(function() return r, gr, b, 255 end)
	local img = g.newImage(d)
	img:setFilter("nearest", "nearest")
	return img
end
local white = solid(255, 255, 255)

local inbox, outbox = dido.thread.newChannel(), dido.thread.newChannel()
local thread = dido.thread.newThread("dropper.lua")
thread:start(inbox, outbox)

-- Hands count objects to the thread (handOver(i) makes and pushes the i-th)
-- and lets go of them here, then asks the thread to drop the round.
local function handRound(count, handOver)
	for i = 1, count do
		handOver(i)
	end
	collectgarbage("collect")
	collectgarbage("collect")
	inbox:push("all")
end

local function counts()
	local s = g.getStats()
	return {s.canvases, s.images, s.fonts, s.texturememory}
end
local before = counts()

-- Each object is made here, handed to the thread and dropped here, so the
-- thread holds the last reference.
local makers = {
	{"canvas", function() return g.newCanvas(8, 8) end},
	{"font", function()
		local f = g.newFont(12)
		f:getWidth("abc")
		return f
	end},
	{"image", function() return solid(0, 0, 255) end},
	{"text", function() return g.newText(g.newFont(10), "abc") end},
	{"sprite batch", function()
		local sb = g.newSpriteBatch(solid(0, 0, 255), 4)
		sb:add(0, 0)
		return sb
	end},
	{"mesh", function() return g.newMesh({{0, 0}, {8, 0}, {0, 8}}) end},
	{"shader", function() return g.newShader("vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return c; }") end},
	{"particle system", function() return g.newParticleSystem(solid(0, 0, 255), 4) end},
}
for _, m in ipairs(makers) do
	inbox:push({m[1], m[2]()})
end
collectgarbage("collect")
collectgarbage("collect")

local frames = {}
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	for i, m in ipairs(makers) do
		local x = (i - 1) * 8
		-- Gathered, not yet sent, when the thread deletes the object.
		g.draw(white, x, 0)
		inbox:push(m[1])
		t.eq(m[1] .. ": the thread let go of it", outbox:demand(5), m[1])
		g.draw(white, x, 8)
	end
	t.eq("canvases, images, fonts and texture memory as before they were made", counts(), before)
	local shot = t.screenshot("dropped")
	for i, m in ipairs(makers) do
		local x = (i - 1) * 8
		t.color(m[1] .. ": the draw gathered before it went", px(shot, x + 1, 1), {255, 255, 255, 255})
		t.color(m[1] .. ": the draw after it", px(shot, x + 1, 9), {255, 255, 255, 255})
	end
end

-- The object's own draw gathered, then the object handed over and dropped
-- here and there: what was gathered of it still shows.
local glyphs = dido.image.newImageData(6, 4)
glyphs:mapPixel(function(x)
	if x == 0 or x == 5 then return 255, 0, 255, 255 end
	return 0, 255, 0, 255
end)
local own = {
	{"canvas", function(x)
		local c = g.newCanvas(4, 4)
		c:renderTo(function() g.clear(255, 0, 0, 255) end)
		g.draw(c, x, 16)
		return c
	end, {255, 0, 0, 255}},
	{"image", function(x)
		local img = solid(0, 0, 255)
		g.draw(img, x, 16)
		return img
	end, {0, 0, 255, 255}},
	{"font", function(x)
		local f = g.newImageFont(glyphs, "a")
		f:setFilter("nearest", "nearest")
		g.setFont(f)
		g.print("a", x, 16)
		g.setFont(g.newFont(10))
		return f
	end, {0, 255, 0, 255}},
}
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	for i, o in ipairs(own) do
		inbox:push({o[1], o[2]((i - 1) * 8)})
		collectgarbage("collect")
		collectgarbage("collect")
		inbox:push(o[1])
		t.eq(o[1] .. " drawn: the thread let go of it", outbox:demand(5), o[1])
	end
	local shot = t.screenshot("own")
	for i, o in ipairs(own) do
		t.color(o[1] .. ": its own draw, gathered before it went", px(shot, (i - 1) * 8 + 1, 17), o[3])
	end
end

-- The thread drops a round of objects while the main thread makes the next
-- one: the counts, the shared quad indices and the shaders' texture units
-- all change on both threads.
frames[#frames + 1] = function()
	local start = counts()
	local pixels = dido.image.newImageData(4, 4)
	local ROUNDS, PAIRS = 120, 40
	local sampling = [[
		extern Image tex;
		vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return Texel(tex, tc) * c; }
	]]
	-- Made in functions of their own, so that no slot of the round's frame
	-- still holds one when the main thread collects.
	local function makePair(i)
		local img = g.newImage(pixels)
		local sb = g.newSpriteBatch(img, 4)
		sb:add(0, 0)
		inbox:push({"image" .. i, img})
		inbox:push({"batch" .. i, sb})
		if i % 8 == 0 then
			local c = g.newCanvas(4, 4)
			c:renderTo(function() g.clear(0, 0, 255, 255) end)
			inbox:push({"canvas" .. i, c})
			inbox:push({"font" .. i, g.newImageFont(glyphs, "a")})
		end
	end
	-- A shader holding a texture unit, dropped there while units are handed
	-- out here.
	local function makeShader()
		local sh = g.newShader(sampling)
		sh:send("tex", white)
		inbox:push({"shader", sh})
	end
	-- What is made first meets the thread's drop: the shader in one round,
	-- the images and batches in the next.
	local function makeRound(r)
		if r % 2 == 0 then makeShader() end
		for i = 1, PAIRS do
			makePair(i)
		end
		if r % 2 == 1 then makeShader() end
		collectgarbage("collect")
		collectgarbage("collect")
	end
	makeRound(0)
	local acks = 0
	for r = 1, ROUNDS do
		inbox:push("all")
		if r < ROUNDS then makeRound(r) end
		if outbox:demand(10) == "all" then acks = acks + 1 end
	end
	t.eq("every round dropped on the thread", acks, ROUNDS)
	t.eq("canvases, images, fonts and texture memory as before the rounds", counts(), start)

	-- The shared indices still serve a sprite batch and gathered draws.
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	local sb = g.newSpriteBatch(white, 2)
	sb:add(0, 32)
	sb:add(8, 32)
	g.draw(sb)
	g.draw(white, 16, 32)
	local shot = t.screenshot("rounds")
	for _, x in ipairs({1, 9, 17}) do
		t.color("drawn after the rounds at x " .. x, px(shot, x, 33), {255, 255, 255, 255})
	end
end

-- The thread drops images, canvases and fonts while the main thread goes on
-- drawing, its draws gathered all the while: the drops leave them alone.
frames[#frames + 1] = function()
	local start = counts()
	local pixels = dido.image.newImageData(4, 4)
	local function handOver(i)
		inbox:push({"image" .. i, g.newImage(pixels)})
		inbox:push({"canvas" .. i, g.newCanvas(4, 4)})
		inbox:push({"font" .. i, g.newImageFont(glyphs, "a")})
	end
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	local draws = 0
	for r = 1, 4 do
		handRound(30, handOver)
		local done = false
		while not done do
			for _ = 1, 16 do
				g.draw(white, (draws % 8) * 8, 40)
				draws = draws + 1
			end
			done = outbox:pop() == "all"
		end
	end
	t.eq("canvases, images, fonts and texture memory as before the drops", counts(), start)
	local shot = t.screenshot("drawing")
	for x = 0, 7 do
		t.color("drawn while the thread dropped, at x " .. x * 8, px(shot, x * 8 + 1, 41), {255, 255, 255, 255})
	end
end

-- The thread drops images while the main thread makes a new window and
-- context, which unloads and reloads every image: none is reached half
-- destroyed, and the image the main thread keeps comes back whole.
frames[#frames + 1] = function()
	local start = counts()
	local kept = solid(255, 0, 0)
	local pixels = dido.image.newImageData(4, 4)
	local function handOver(i)
		inbox:push({"image" .. i, g.newImage(pixels)})
	end
	for r = 1, 6 do
		handRound(40, handOver)
		dido.window.setMode(r % 2 == 0 and 64 or 66, 48)
		t.eq("round " .. r .. " dropped on the thread", outbox:demand(10), "all")
	end
	t.eq("canvases, images, fonts and texture memory as before the windows", counts(), {start[1], start[2] + 1, start[3], start[4] + 64})
	g.clear(0, 0, 0)
	g.setColor(255, 255, 255)
	g.draw(kept, 0, 40)
	local shot = t.screenshot("windows")
	t.color("the kept image after the new contexts", px(shot, 1, 41), {255, 0, 0, 255})
end

frames[#frames + 1] = function()
	inbox:push("quit")
	thread:wait()
	t.eq("the thread ran through", thread:getError(), nil)
end

t.frames(frames)
