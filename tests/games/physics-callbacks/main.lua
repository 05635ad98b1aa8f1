-- Contact callbacks, the contact filter, contacts, queries and ray casts, and
-- what scripts may do from inside them.
local t = require("testing")
local p = dido.physics

local function failure(f)
	local ok, err = pcall(f)
	if ok then return "no error" end
	return (tostring(err):gsub("^[^:]*:%d+: ", ""))
end

local function scene(balls)
	local world = p.newWorld(0, 9.81 * 30)
	local ground = p.newBody(world, 0, 300)
	local groundFixture = p.newFixture(ground, p.newEdgeShape(-1000, 0, 1000, 0))
	local list = {}
	for i = 1, balls or 1 do
		local b = p.newBody(world, i * 50, 200, "dynamic")
		list[i] = {body = b, fixture = p.newFixture(b, p.newCircleShape(10))}
	end
	return world, groundFixture, list
end

local function run(world, steps)
	for _ = 1, steps or 120 do world:update(1 / 60) end
end

-- Two boxes settled on each other on the ground, in a world that never sleeps.
local function stack()
	local world = p.newWorld(0, 300, false)
	local ground = p.newBody(world, 0, 100)
	p.newFixture(ground, p.newEdgeShape(-500, 0, 500, 0))
	local low = p.newBody(world, 0, 90, "dynamic")
	p.newFixture(low, p.newRectangleShape(20, 20))
	local top = p.newBody(world, 0, 70, "dynamic")
	p.newFixture(top, p.newRectangleShape(20, 20))
	run(world, 30)
	return world, low, top
end

-- Begin and end arrive in pairs, with the fixtures and a live contact.
do
	local world, groundFixture, balls = scene(3)
	local begins, ends, points, normals, kept = 0, 0, {}, {}, nil
	local argsOk = true
	world:setCallbacks(function(a, b, c)
		begins = begins + 1
		argsOk = argsOk and a:type() == "Fixture" and b:type() == "Fixture" and c:type() == "Contact"
		points[#points + 1] = select("#", c:getPositions())
		local nx, ny = c:getNormal()
		normals[#normals + 1] = math.sqrt(nx * nx + ny * ny)
		kept = kept or c
		t.eq("touching in begin", c:isTouching(), true)
	end, function(a, b, c)
		ends = ends + 1
		t.eq("an ending contact still answers", c:isDestroyed(), false)
	end)
	run(world)
	t.eq("one begin per ball", begins, 3)
	t.eq("the arguments", argsOk, true)
	t.eq("a ball on the ground touches at one point", points, {2, 2, 2})
	for i, n in ipairs(normals) do t.near("unit normal " .. i, n, 1, 1e-5) end
	for _, b in ipairs(balls) do b.body:setY(100); b.body:setAwake(true) end
	run(world, 1)
	t.eq("lifting them ends every contact", ends, 3)
	t.eq("a kept contact is gone after its end", kept:isDestroyed(), true)
	t.eq("and refuses its methods", failure(function() kept:getNormal() end), "Attempt to use destroyed contact.")
	run(world)
	t.eq("they land again", {begins, ends}, {6, 3})

	local gx, gy = balls[1].body:getPosition()
	local c = balls[1].body:getContactList()[1]
	t.eq("contact from a body's list touches", c:isTouching(), true)
	local px, py = c:getPositions()
	t.near("its point lies under the ball", px, gx, 0.5)
	t.near("on the ground", py, 300, 0.5)
	t.eq("getPositions takes no argument", failure(function() c:getPositions(1) end),
		"Incorrect number of arguments. Got [2], expected [1-1]")
	c:setFriction(5)
	c:resetFriction()
	t.near("resetFriction mixes the fixtures' frictions", c:getFriction(), 0.2, 1e-6)
	groundFixture:setRestitution(0.25)
	c:resetRestitution()
	t.near("resetRestitution takes the larger", c:getRestitution(), 0.25, 1e-6)
	c:setTangentSpeed(12.5)
	t.eq("tangent speed is stored as it is", c:getTangentSpeed(), 12.5)
	local fa, fb = c:getFixtures()
	t.eq("the contact's fixtures", (fa == groundFixture or fb == groundFixture) and (fa == balls[1].fixture or fb == balls[1].fixture), true)
	t.eq("children of plain shapes", {c:getChildren()}, {1, 1})
	world:destroy()
end

-- setCallbacks(f) keeps only the begin callback.
do
	local world = p.newWorld()
	local f, g = function() end, function() end
	world:setCallbacks(f, g, g, g)
	world:setCallbacks(f)
	t.eq("getCallbacks", {world:getCallbacks()}, {f})
	world:setContactFilter(g)
	t.eq("getContactFilter", world:getContactFilter(), g)
end

-- preSolve disabling a contact lets a ball fall through; postSolve reports impulses.
do
	local world, groundFixture, balls = scene(2)
	local through = balls[1].fixture
	local impulses = {}
	world:setCallbacks(nil, nil, function(a, b, c)
		if a == through or b == through then c:setEnabled(false) end
	end, function(a, b, c, n1, t1, n2, t2)
		if a == balls[2].fixture or b == balls[2].fixture then impulses[#impulses + 1] = {n1, t1, n2, t2} end
	end)
	run(world, 180)
	t.truthy("the disabled ball fell through", balls[1].body:getY() > 310)
	t.truthy("the other rests on the ground", math.abs(balls[2].body:getY() - 290) < 0.5)
	local last = impulses[#impulses]
	-- At rest the ground carries the ball's weight each step, in game units.
	local mass = balls[2].body:getMass()
	t.near("postSolve's normal impulse holds up the ball", last[1], mass * 9.81 / 60 * 30, mass * 9.81 / 60 * 30 * 0.02)
	t.eq("one point for a ball", last[3], nil)
	world:destroy()
end

-- A sensor is crossed and reported.
do
	local world = p.newWorld(0, 9.81 * 30)
	local gate = p.newBody(world, 0, 100)
	local sensor = p.newFixture(gate, p.newRectangleShape(200, 10))
	sensor:setSensor(true)
	local ball = p.newBody(world, 0, 0, "dynamic")
	p.newFixture(ball, p.newCircleShape(5))
	local entered, left = 0, 0
	world:setCallbacks(function(a, b) if a == sensor or b == sensor then entered = entered + 1 end end,
		function(a, b) if a == sensor or b == sensor then left = left + 1 end end)
	run(world, 120)
	t.eq("the sensor saw the ball come and go", {entered, left}, {1, 1})
	t.truthy("the ball passed it", ball:getY() > 200)
	world:destroy()
end

-- The filter: groups first, then masks, then the script.
do
	local world = p.newWorld(0, 9.81 * 30)
	local ground = p.newBody(world, 0, 300)
	local groundFixture = p.newFixture(ground, p.newEdgeShape(-1000, 0, 1000, 0))
	local function ball(x)
		local b = p.newBody(world, x, 250, "dynamic")
		return b, p.newFixture(b, p.newCircleShape(10))
	end
	local positive, pf = ball(0)
	local negative, nf = ball(100)
	local refused, rf = ball(200)
	local plain = ball(300)
	groundFixture:setGroupIndex(5)
	pf:setGroupIndex(5)
	pf:setMask(1)
	nf:setGroupIndex(-5)
	local askedFor = {}
	world:setContactFilter(function(a, b)
		askedFor[a] = true
		askedFor[b] = true
		return a ~= rf and b ~= rf
	end)
	run(world, 120)
	t.truthy("a shared positive group collides despite the masks", math.abs(positive:getY() - 290) < 0.5)
	t.truthy("the script refused a pair", refused:getY() > 310)
	t.truthy("the script allowed a pair", math.abs(plain:getY() - 290) < 0.5)
	t.eq("the filter is not asked about a shared group", askedFor[pf], nil)
	groundFixture:setGroupIndex(-5)
	nf:getBody():setY(250)
	run(world, 120)
	t.truthy("a shared negative group never collides", negative:getY() > 310)
	world:destroy()
end

-- Destroying from inside callbacks happens after the step.
do
	local world, _, balls = scene(3)
	local victim = balls[1]
	local countInside, destroyedInside
	world:setCallbacks(function(a, b)
		if a == victim.fixture or b == victim.fixture then
			victim.body:destroy()
			victim.body:destroy()
			countInside = world:getBodyCount()
			destroyedInside = victim.body:isDestroyed()
			local listed = false
			for _, b in ipairs(world:getBodyList()) do listed = listed or b == victim.body end
			t.eq("a queued body is still listed", listed, true)
		end
	end)
	run(world)
	t.eq("destroy inside a callback waits", {countInside, destroyedInside}, {4, false})
	t.eq("and happens when update returns", {world:getBodyCount(), victim.body:isDestroyed(), victim.fixture:isDestroyed()}, {3, true, true})

	world:setCallbacks(function(a, b)
		if a == balls[2].fixture or b == balls[2].fixture then balls[2].fixture:destroy() end
	end)
	balls[2].body:setY(200)
	balls[2].body:setAwake(true)
	run(world)
	t.eq("a fixture destroyed in a callback", balls[2].fixture:isDestroyed(), true)

	local inside
	world:setCallbacks(function() world:destroy(); inside = world:isDestroyed() end)
	balls[3].body:setY(200)
	balls[3].body:setAwake(true)
	for _ = 1, 60 do
		if world:isDestroyed() then break end
		world:update(1 / 60)
	end
	t.eq("the world destroyed in a callback", {inside, world:isDestroyed(), balls[3].body:isDestroyed()}, {false, true, true})
	t.eq("a destroyed world refuses", failure(function() world:update(1) end), "Attempt to use destroyed world.")
end

-- Errors inside callbacks come out of update, and the world goes on.
for _, kind in ipairs({"begin", "end", "preSolve", "postSolve", "filter"}) do
	local world, _, balls = scene(2)
	local function boom() error("boom in " .. kind) end
	if kind == "filter" then world:setContactFilter(boom)
	elseif kind == "begin" then world:setCallbacks(boom)
	elseif kind == "end" then world:setCallbacks(nil, boom)
	elseif kind == "preSolve" then world:setCallbacks(nil, nil, boom)
	else world:setCallbacks(nil, nil, nil, boom) end
	local err
	for i = 1, 240 do
		if i == 120 then
			for _, b in ipairs(balls) do b.body:setY(100); b.body:setAwake(true) end
		end
		local ok, e = pcall(world.update, world, 1 / 60)
		err = err or (not ok and e)
	end
	t.truthy("an error in " .. kind .. " reaches update's caller", err and err:find("boom in " .. kind, 1, true))
	t.eq("the world is unlocked after an error in " .. kind, world:isLocked(), false)
	world:setCallbacks()
	world:setContactFilter()
	balls[1].body:setY(100)
	balls[1].body:setAwake(true)
	run(world)
	t.near("the world still steps after an error in " .. kind, balls[1].body:getY(), 290, 0.5)
	t.ok("and creates", function() p.newFixture(p.newBody(world, 0, 0, "dynamic"), p.newCircleShape(2)) end)
	world:destroy()
end

-- What a callback raises comes out as it was, and destroying from the filter
-- (which Box2D runs before it locks the world) waits like anywhere else.
do
	local world, _, balls = scene(2)
	local value = {code = 7}
	world:setCallbacks(function() error(value) end)
	local ok, err = pcall(run, world)
	t.eq("a table raised in a callback arrives as that table", {ok, rawequal(err, value)}, {false, true})
	world:setCallbacks()
	local during
	world:setContactFilter(function(a, b)
		if during == nil then
			balls[1].body:destroy()
			during = balls[1].body:isDestroyed()
		end
		return true
	end)
	balls[2].body:setY(100)
	balls[2].body:setAwake(true)
	run(world, 120)
	t.eq("destroyed from the filter after the step", {during, balls[1].body:isDestroyed()}, {false, true})
	world:destroy()
end

-- Callbacks set, then the world dropped: no script runs while it is collected.
do
	local ran = false
	local world = scene(3)
	run(world)
	world:setCallbacks(nil, function() ran = true end)
	world = nil
	collectgarbage()
	collectgarbage()
	t.eq("no callback runs from the collector", ran, false)
end

-- update from a coroutine, then end callbacks fired by destroy from the main state.
do
	local world, _, balls = scene(1)
	local co = coroutine.create(function() run(world) end)
	coroutine.resume(co)
	t.eq("the coroutine finished", coroutine.status(co), "dead")
	co = nil
	collectgarbage()
	local ended = false
	world:setCallbacks(nil, function() ended = true end)
	balls[1].body:destroy()
	t.eq("destroy ends a touching contact at once", ended, true)
	world:destroy()
end

-- A callback that hands work to a coroutine: what the coroutine calls on the
-- world must not leave the rest of the step running scripts on the
-- coroutine's stack, whether it has ended and been collected or is suspended.
do
	local inner = {
		query = function(world) world:queryBoundingBox(-1, -1, 1, 1, function() return true end) end,
		ray = function(world) world:rayCast(-1, -1, 1, 1, function() return 1 end) end,
		destroy = function(world, balls) balls[1].body:destroy() end,
		fixtureDestroy = function(world, balls) balls[2].fixture:destroy() end,
		setCallbacks = function(world) world:setCallbacks(world:getCallbacks()) end,
		setContactFilter = function(world) world:setContactFilter(function() return true end) end,
	}
	for _, name in ipairs({"query", "ray", "destroy", "fixtureDestroy", "setCallbacks", "setContactFilter"}) do
		for _, ending in ipairs({"dead", "suspended"}) do
			local world = p.newWorld(0, 9.81 * 30, false)
			local ground = p.newBody(world, 0, 300)
			p.newFixture(ground, p.newEdgeShape(-1000, 0, 1000, 0))
			local balls = {}
			for i = 1, 8 do
				local b = p.newBody(world, i * 30, 285, "dynamic")
				balls[i] = {body = b, fixture = p.newFixture(b, p.newCircleShape(10))}
			end
			run(world, 10)
			local calls, threads, co = 0, {}, nil
			local main = coroutine.running()
			world:setCallbacks(nil, nil, function()
				calls = calls + 1
				threads[coroutine.running() or "main"] = true
				if calls == 1 then
					co = coroutine.create(function()
						inner[name](world, balls)
						coroutine.yield()
					end)
					coroutine.resume(co)
					if ending == "dead" then
						coroutine.resume(co)
						co = nil
						collectgarbage()
						collectgarbage()
					end
				end
				local garbage = {}
				for i = 1, 20 do garbage[i] = {i} end
			end)
			run(world, 3)
			local count = 0
			for _ in pairs(threads) do count = count + 1 end
			t.eq("callbacks stay on the stepping thread after a coroutine's " .. name .. " (" .. ending .. ")",
				{calls > 8, count, threads[main or "main"]}, {true, 1, true})
			if co then t.eq("and the coroutine resumes cleanly", {coroutine.resume(co)}, {true}) end
			world:destroy()
		end
	end
end

-- A finaliser the collector runs while the engine hands a callback its
-- arguments (here while Box2D is ending a body's contacts) finds the world
-- locked: what it destroys goes after the operation, not in the middle of it.
do
	local ops = {
		destroy = function(world, top) top:destroy() end,
		setType = function(world, top) top:setType("static") end,
		setActive = function(world, top) top:setActive(false) end,
		update = function(world) for _ = 1, 5 do world:update(1 / 60) end end,
	}
	for _, name in ipairs({"destroy", "setType", "setActive", "update"}) do
		-- The collector's timing is not ours: repeat until the finaliser has
		-- run inside the operation a few times.
		local inside, done, round = 0, 0, 0
		while inside < 3 and round < 300 do
			round = round + 1
			local world, low, top = stack()
			world:setCallbacks(function() end, function() end, function() end, function() end)
			local armed, during, hit = true, false, false
			-- Made in a function so that no stack slot keeps it.
			local function arm()
				local proxy = newproxy(true)
				getmetatable(proxy).__gc = function()
					if armed then
						armed = false
						hit = during
						low:destroy()
					end
				end
			end
			-- A whole cycle at every allocation from here on.
			collectgarbage("setpause", 0)
			collectgarbage("setstepmul", 1000000)
			collectgarbage()
			arm()
			during = true
			ops[name](world, top)
			during = false
			armed = false
			collectgarbage("setpause", 200)
			collectgarbage("setstepmul", 200)
			if hit then
				inside = inside + 1
				if low:isDestroyed() then done = done + 1 end
			end
			world:destroy()
		end
		t.eq("a finaliser's destroy during " .. name .. " waits for it and is done", {inside, done}, {3, 3})
	end
end

-- An error raised while the engine hands a callback its arguments (a
-- finaliser's, which the collector runs there) is that callback's error: the
-- operation raises it once Box2D is done, and the world goes on.
do
	local function step(world) for _ = 1, 30 do world:update(1 / 60) end end
	local lift = function(world, top) top:setY(40) end
	-- What sets the callback up, and the operation that runs it.
	local kinds = {
		{"begin", function(world, top) world:setCallbacks(function() end); lift(world, top) end, step},
		{"end", function(world) world:setCallbacks(nil, function() end) end, function(world, top) top:destroy() end},
		{"preSolve", function(world) world:setCallbacks(nil, nil, function() end) end, step},
		{"postSolve", function(world) world:setCallbacks(nil, nil, nil, function() end) end, step},
		{"filter", function(world, top) world:setContactFilter(function() return true end); lift(world, top) end, step},
		{"query", function() end, function(world) world:queryBoundingBox(-100, -100, 100, 200, function() return true end) end},
		{"ray cast", function() end, function(world) world:rayCast(0, -100, 0, 200, function() return 1 end) end},
	}
	for _, kind in ipairs(kinds) do
		local name, setup, op = kind[1], kind[2], kind[3]
		local world, low, top = stack()
		setup(world, top)
		local armed = true
		local function arm()
			local proxy = newproxy(true)
			getmetatable(proxy).__gc = function()
				if armed then
					armed = false
					error("raised by a finaliser")
				end
			end
		end
		collectgarbage("setpause", 0)
		collectgarbage("setstepmul", 1000000)
		collectgarbage()
		arm()
		local err = failure(function() op(world, top) end)
		armed = false
		collectgarbage("setpause", 200)
		collectgarbage("setstepmul", 200)
		local ball = p.newBody(world, 100, 0, "dynamic")
		p.newFixture(ball, p.newCircleShape(5))
		t.eq("a finaliser's error in the " .. name .. " callback's arguments", {err, failure(function() run(world, 60) end)},
			{"raised by a finaliser", "no error"})
		t.near("and the world steps on after it (" .. name .. ")", ball:getY(), 95, 1)
		world:destroy()
	end
	collectgarbage()
end

-- A contact listed while the boxes only overlap, and gone once they part.
do
	local world = p.newWorld(0, 0)
	local a = p.newBody(world, 0, 0, "dynamic")
	p.newFixture(a, p.newCircleShape(10))
	local b = p.newBody(world, 21, 0, "dynamic")
	p.newFixture(b, p.newCircleShape(10))
	world:update(1 / 60)
	local c = world:getContactList()[1]
	t.eq("overlapping boxes make a contact", {world:getContactCount(), c:isTouching(), select("#", c:getPositions())}, {1, false, 0})
	b:setX(200)
	world:update(1 / 60)
	t.eq("which Box2D drops silently once they part", c:isDestroyed(), true)
	world:destroy()
end

-- A chain's child indices reach the script 1-based.
do
	local world = p.newWorld(0, 9.81 * 30)
	local chain = p.newFixture(p.newBody(world, 0, 0), p.newChainShape(false, 0, 100, 100, 100, 200, 100, 300, 100))
	local ball = p.newBody(world, 250, 50, "dynamic")
	local bf = p.newFixture(ball, p.newCircleShape(10))
	local children
	world:setCallbacks(function(fa, fb, c)
		local ia, ib = c:getChildren()
		children = fa == chain and {ia, ib} or {ib, ia}
	end)
	run(world, 60)
	t.eq("the ball lands on the chain's third edge", children, {3, 1})
	world:destroy()
end

-- Queries and ray casts.
do
	local world = p.newWorld()
	local fixtures = {}
	for i = 1, 5 do fixtures[i] = p.newFixture(p.newBody(world, i * 100, 0), p.newCircleShape(20)) end
	local seen = 0
	world:queryBoundingBox(0, -50, 1000, 50, function() seen = seen + 1; return true end)
	t.eq("a query that goes on visits every fixture", seen, 5)
	seen = 0
	world:queryBoundingBox(0, -50, 1000, 50, function() seen = seen + 1 end)
	t.eq("a query that returns nothing stops", seen, 1)
	t.truthy("a query's error reaches its caller", failure(function()
		world:queryBoundingBox(0, -50, 1000, 50, function() error("query boom") end)
	end):find("query boom", 1, true))

	local hits = {}
	world:rayCast(0, 0, 1000, 0, function(f, x, y, nx, ny, fraction)
		hits[#hits + 1] = {x = x, nx = nx, fraction = fraction}
		return 1
	end)
	t.eq("returning 1 visits everything on the ray", #hits, 5)
	local h = hits[1]
	t.near("the hit point is on a circle's surface", (h.x + 70) % 100 - 50, 0, 1e-2)
	t.near("the fraction is along the ray", h.fraction, h.x / 1000, 1e-4)
	local count = 0
	world:rayCast(0, 0, 1000, 0, function() count = count + 1; return 0 end)
	t.eq("returning 0 stops at the first", count, 1)
	count = 0
	world:rayCast(0, 0, 1000, 0, function() count = count + 1; return -1 end)
	t.eq("returning -1 ignores and goes on", count, 5)
	local nearest = 1
	world:rayCast(0, 0, 1000, 0, function(f, x, y, nx, ny, fraction) nearest = math.min(nearest, fraction); return fraction end)
	t.near("clipping finds the nearest", nearest, 80 / 1000, 1e-4)
	t.eq("a missing ray calls nothing", (function()
		local n = 0
		world:rayCast(0, 500, 1000, 500, function() n = n + 1; return 1 end)
		return n
	end)(), 0)
	t.eq("a query may destroy what it finds, later", (function()
		world:queryBoundingBox(0, -50, 1000, 50, function(f) f:getBody():destroy(); return true end)
		return world:getBodyCount()
	end)(), 0)
	world:destroy()
end

t.done()
