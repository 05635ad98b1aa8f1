-- Mixed bodies dropped into a chain bowl, wound either way, and onto a ground
-- edge come to rest, asleep, where they should.
local t = require("testing")
local p = dido.physics

local floor, left, right = 400, -200, 200
local bowlPoints = {left, 0, left, floor, right, floor, right, 0}

local function reversed(points)
	local r = {}
	for i = #points - 1, 1, -2 do
		r[#r + 1] = points[i]
		r[#r + 1] = points[i + 1]
	end
	return r
end

local function drop(world)
	local bodies = {}
	for i = 0, 39 do
		local x = -150 + (i % 10) * 33
		local y = -40 - math.floor(i / 10) * 40
		local body = p.newBody(world, x, y, "dynamic")
		local kind = i % 3
		-- The least height of the body's origin above what it rests on.
		local size
		if kind == 0 then
			p.newFixture(body, p.newCircleShape(8))
			size = 8
		elseif kind == 1 then
			p.newFixture(body, p.newRectangleShape(14, 14))
			size = 7
		else
			p.newFixture(body, p.newPolygonShape(-8, 6, 8, 6, 0, -8))
			-- The origin's distance from the triangle's nearest side.
			size = 3.9
		end
		body:setAngle(i * 0.3)
		bodies[#bodies + 1] = {body = body, size = size}
	end
	return bodies
end

for _, winding in ipairs({{"one way", bowlPoints}, {"the other way", reversed(bowlPoints)}}) do
	local world = p.newWorld(0, 9.81 * 30)
	local bowl = p.newBody(world, 0, 0)
	p.newFixture(bowl, p.newChainShape(false, winding[2]))
	local bodies = drop(world)
	for _ = 1, 900 do world:update(1 / 60) end

	local awake, outside, sunk, high = 0, 0, 0, 0
	for _, b in ipairs(bodies) do
		local x, y = b.body:getPosition()
		if b.body:isAwake() then awake = awake + 1 end
		if x < left or x > right then outside = outside + 1 end
		if y > floor - b.size then sunk = sunk + 1 end
		-- Forty bodies of about 16 units across fill the bowl's floor about twice.
		if y < floor - 4 * 20 then high = high + 1 end
	end
	local name = "bowl wound " .. winding[1]
	t.eq(name .. ": all asleep", awake, 0)
	t.eq(name .. ": all inside", outside, 0)
	t.eq(name .. ": none sunk into the floor", sunk, 0)
	t.eq(name .. ": none left high", high, 0)
	world:destroy()
end

-- A closed loop holds bodies inside it too, whichever way it is wound.
for _, winding in ipairs({{"one way", bowlPoints}, {"the other way", reversed(bowlPoints)}}) do
	local world = p.newWorld(0, 9.81 * 30)
	local loop = p.newBody(world, 0, 0)
	local box = {left, -300, right, -300, right, floor, left, floor}
	if winding[1] ~= "one way" then box = reversed(box) end
	p.newFixture(loop, p.newChainShape(true, box))
	local bodies = drop(world)
	for _ = 1, 900 do world:update(1 / 60) end
	local inside = 0
	for _, b in ipairs(bodies) do
		local x, y = b.body:getPosition()
		if x > left and x < right and y < floor and y > -300 and not b.body:isAwake() then inside = inside + 1 end
	end
	t.eq("loop wound " .. winding[1] .. " holds every body, asleep", inside, 40)
	world:destroy()
end

-- On a ground edge each ball rests one radius (and Box2D's skin) above it.
do
	local world = p.newWorld(0, 9.81 * 30)
	local ground = p.newBody(world, 0, 600)
	p.newFixture(ground, p.newEdgeShape(-400, 0, 400, 0))
	local balls = {}
	for i, r in ipairs({5, 10, 20}) do
		local b = p.newBody(world, i * 100 - 200, 500, "dynamic")
		p.newFixture(b, p.newCircleShape(r))
		balls[i] = {b, r}
	end
	local box = p.newBody(world, 250, 500, "dynamic")
	p.newFixture(box, p.newRectangleShape(40, 20))
	for _ = 1, 600 do world:update(1 / 60) end
	for _, b in ipairs(balls) do
		t.near("ball of radius " .. b[2] .. " rests on the edge", b[1]:getY(), 600 - b[2], 0.8)
		t.eq("ball of radius " .. b[2] .. " sleeps", b[1]:isAwake(), false)
	end
	t.near("box rests on the edge", box:getY(), 590, 0.8)
	t.near("box lies flat", box:getAngle(), 0, 1e-3)
	world:destroy()
end

t.done()
