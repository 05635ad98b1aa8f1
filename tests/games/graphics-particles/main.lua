-- Particle systems as a script meets them: the Lua API's checks, and what an
-- emitter draws after fixed steps, read back from the screen.
local t = require("testing")
local g = dido.graphics
local px = t.pixel

local white = dido.image.newImageData(4, 4)
white:mapPixel(function() return 255, 255, 255, 255 end)
local img

local frames = {}

frames[#frames + 1] = function()
	img = g.newImage(white)
	local ps = g.newParticleSystem(img)
	t.eq("default size", ps:getBufferSize(), 1000)
	t.eq("offset follows the texture", {ps:getOffset()}, {2, 2})
	t.eq("a new system is active", ps:isActive(), true)

	t.cases("argument errors", {
		{function() g.newParticleSystem(img, 0) end, "Invalid ParticleSystem size."},
		{function() ps:setBufferSize(0) end, "Invalid buffer size"},
		{function() ps:setBufferSize(0.5) end, "Invalid buffer size"},
		{function() ps:setBufferSize(536870912) end, "Invalid buffer size"},
		{function() ps:setBufferSize(536870911) end, "Invalid number of quads."},
		{function() ps:setInsertMode("sideways") end, "Invalid insert mode: 'sideways'"},
		{function() ps:setEmissionRate(-1) end, "Invalid emission rate"},
		{function() ps:setEmissionRate(math.huge) end, "Invalid emission rate"},
		{function() ps:setAreaSpread("wide", 1, 1) end, "Invalid particle distribution: wide"},
		{function() ps:setAreaSpread("uniform", -1, 0) end, "Invalid area spread parameters (must be >= 0)"},
		{function() ps:setSizes(1, 2, 3, 4, 5, 6, 7, 8, 9) end, "At most eight (8) sizes may be used."},
		{function() ps:setSizeVariation(1.5) end, "Size variation has to be between 0 and 1, inclusive."},
		{function() ps:setColors(255, 0, 0, 255, 0) end, "Only got 1 of 4 components."},
		{function() ps:setColors({255, 0}) end, "expected 4 color components"},
		{function() ps:setQuads(img) end, "Quad"},
	}, function(c)
		local ok, err = pcall(c[1])
		return (not ok) and tostring(err):find(c[2], 1, true) ~= nil, true
	end)

	ps:setBufferSize(1.9)
	t.eq("1.9 is a capacity of 1", ps:getBufferSize(), 1)
	ps:setBufferSize(10)
	ps:setColors(255, 0, 0)
	t.eq("three numbers are an opaque colour", {ps:getColors()}, {{255, 0, 0, 255}})
	ps:setColors(255, 128, 0, 255)
	local c = ps:getColors()
	t.truthy("colours round trip", t.close(c, {255, 128, 0, 255}, 0.01))
	ps:setSizes(2)
	t.eq("one size", {ps:getSizes()}, {2})
	ps:setAreaSpread()
	t.eq("no distribution", {ps:getAreaSpread()}, {"none", 0, 0})
	ps:setAreaSpread("none", 5, 5)
	t.eq("none ignores its extent", {ps:getAreaSpread()}, {"none", 0, 0})
	ps:setOffset(1, 1)
	ps:setTexture(img)
	t.eq("a script's offset stays", {ps:getOffset()}, {1, 1})
	t.eq("texture by class", ps:getTexture():type(), "Image")

	ps:setParticleLifetime(5)
	ps:emit(-1)
	t.eq("emit(-1) fills the pool", ps:getCount(), 10)
	ps:reset()
	ps:pause()
	ps:emit(-1)
	t.eq("a paused system emits nothing", ps:getCount(), 0)

	-- A step that is not a finite number is refused and changes nothing:
	-- taken, it left lives and the emit counter unable to run out.
	t.cases("non-finite steps", {{0 / 0}, {math.huge}, {-math.huge}}, function(c)
		local s = g.newParticleSystem(img, 10)
		s:setEmissionRate(10)
		s:setParticleLifetime(1)
		s:setEmitterLifetime(5)
		s:update(0.35)
		local ok, err = pcall(s.update, s, c[1])
		local refused = (not ok) and tostring(err):find("Invalid particle system time step", 1, true) ~= nil
		local kept = s:getCount()
		s:update(0.9)
		local renewed = s:getCount()
		s:update(5)
		local stopped = s:isStopped()
		s:update(2)
		return {refused, kept, renewed, stopped, s:getCount()}, {true, 3, 10, true, 0}
	end)

	-- A NaN lifetime is refused too: it gave particles, or an emitter, that
	-- never ran out.
	t.cases("NaN lifetimes", {
		{function(s) s:setParticleLifetime(0 / 0) end, "Invalid particle lifetime"},
		{function(s) s:setParticleLifetime(1, 0 / 0) end, "Invalid particle lifetime"},
		{function(s) s:setEmitterLifetime(0 / 0) end, "Invalid emitter lifetime"},
	}, function(c)
		local s = g.newParticleSystem(img, 10)
		s:setEmissionRate(10)
		s:setParticleLifetime(1)
		s:setEmitterLifetime(5)
		local ok, err = pcall(c[1], s)
		local refused = (not ok) and tostring(err):find(c[2], 1, true) ~= nil
		s:update(0.35)
		s:update(6)
		local stopped = s:isStopped()
		s:update(2)
		return {refused, {s:getParticleLifetime()}, s:getEmitterLifetime(), stopped, s:getCount()},
			{true, {1, 1}, 5, true, 0}
	end)
end

-- An emitter after fixed steps covers its area in the ramp's colours.
local ramp, still, orig, copy, quads
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	ramp = g.newParticleSystem(img, 100)
	ramp:setPosition(16, 16)
	ramp:setParticleLifetime(2)
	ramp:setColors(255, 0, 0, 255, 0, 0, 255, 255)
	ramp:setSizes(2)
	ramp:emit(1)
	ramp:update(1)
	g.draw(ramp)

	-- Over-bright colours saturate instead of wrapping.
	local bright = g.newParticleSystem(img, 4)
	bright:setPosition(48, 16)
	bright:setParticleLifetime(5)
	bright:setColors(306, 0, 0, 255)
	bright:emit(1)
	g.draw(bright)

	-- A paused system keeps its particles but births no more.
	still = g.newParticleSystem(img, 50)
	still:setPosition(16, 40)
	still:setParticleLifetime(10)
	still:setEmissionRate(10)
	still:update(0.35)
	local n = still:getCount()
	still:pause()
	still:update(1)
	t.eq("paused: no new particles", still:getCount(), n)
	t.eq("paused state", still:isPaused(), true)
	g.draw(still)

	-- A clone evolves like its original.
	orig = g.newParticleSystem(img, 10)
	orig:setPosition(40, 36)
	orig:setParticleLifetime(10)
	orig:setSpeed(8)
	orig:setDirection(0)
	orig:setColors(0, 255, 0, 255)
	copy = orig:clone()
	t.eq("a clone has no particles", copy:getCount(), 0)
	orig:emit(1)
	copy:emit(1)
	orig:update(0.5)
	copy:update(0.5)
	g.draw(orig)
	g.draw(copy, 0, 8)

	local shot = t.screenshot("particles")
	t.color("ramp midway", px(shot, 16, 16), {127, 0, 127, 255}, 2)
	t.color("ramp covers its 8x8 square", px(shot, 13, 13), {127, 0, 127, 255}, 2)
	t.color("outside the square", px(shot, 11, 16), {0, 0, 0, 255})
	t.color("saturated red", px(shot, 48, 16), {255, 0, 0, 255})
	t.color("the paused system is drawn", px(shot, 16, 40), {255, 255, 255, 255})
	t.color("original moved 4 px", px(shot, 44, 36), {0, 255, 0, 255})
	t.color("clone moved alike", px(shot, 44, 44), {0, 255, 0, 255})
	t.color("neither stayed", px(shot, 39, 36), {0, 0, 0, 255})
end

-- A shorter quad list between update and draw.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local q = {}
	for i = 1, 3 do q[i] = g.newQuad(0, 0, 4, 4, 4, 4) end
	local ps = g.newParticleSystem(img, 4)
	ps:setPosition(8, 8)
	ps:setParticleLifetime(3)
	ps:setQuads(q)
	ps:emit(1)
	ps:update(2.5)
	ps:setQuads(q[1])
	t.ok("drawing after setQuads shrank", function() g.draw(ps) end)
	t.eq("one quad left", #ps:getQuads(), 1)
	ps:update(1)
	t.eq("the particle died", ps:getCount(), 0)
	local before = {g.getStats().drawcalls}
	g.draw(ps)
	t.eq("an empty system draws nothing", {g.getStats().drawcalls}, before)
end

t.frames(frames)
