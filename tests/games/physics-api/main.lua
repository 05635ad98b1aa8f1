-- dido.physics as a game meets it: the meter, constructors, bodies, fixtures and shapes.
local t = require("testing")
local p = dido.physics

-- The message of the error f raises, without its position.
local function failure(f)
	local ok, err = pcall(f)
	if ok then return "no error" end
	return (tostring(err):gsub("^[^:]*:%d+: ", ""))
end

local function near2(name, x, y, ex, ey, tol)
	t.near(name .. " x", x, ex, tol or 1e-3)
	t.near(name .. " y", y, ey, tol or 1e-3)
end

-- A first scene: a ball dropped on the ground comes to rest on it.
do
	local world = p.newWorld(0, 9.81 * 30)
	local ground = p.newBody(world, 0, 300)
	p.newFixture(ground, p.newEdgeShape(-500, 0, 500, 0))
	local ball = p.newBody(world, 0, 0, "dynamic")
	p.newFixture(ball, p.newCircleShape(10))
	for _ = 1, 240 do world:update(1 / 60) end
	t.near("ball rests on the ground", ball:getY(), 290, 0.5)
	t.eq("ball sleeps", ball:isAwake(), false)
	world:destroy()
end

-- The meter.
t.eq("meter starts at 30", p.getMeter(), 30)
t.errors("meter 0.9", function() p.setMeter(0.9) end, "Physics error: invalid meter", true)
t.errors("meter -5", function() p.setMeter(-5) end, "Physics error: invalid meter", true)
t.eq("a refused meter keeps the old one", p.getMeter(), 30)
p.setMeter(30.9)
t.eq("meter truncates", p.getMeter(), 30)

do
	local world = p.newWorld()
	p.setMeter(64)
	local b = p.newBody(world, 64, 0, "dynamic")
	t.eq("getX at meter 64", b:getX(), 64)
	p.setMeter(30)
	local body = p.newBody(world, 100, 50, "dynamic")
	p.newFixture(body, p.newCircleShape(10))
	near2("position", body:getX(), body:getY(), 100, 50)
	local inertia = body:getInertia()
	p.setMeter(60)
	near2("position at meter 60", body:getX(), body:getY(), 200, 100)
	t.near("inertia grows with the square of the meter", body:getInertia() / inertia, 4, 1e-4)
	p.setMeter(30)
	world:destroy()
end

-- Constructors.
t.cases("argument counts", {
	{name = "circle with two numbers", f = function() p.newCircleShape(1, 2) end},
	{name = "circle with none", f = function() p.newCircleShape() end},
	{name = "rectangle with three", f = function() p.newRectangleShape(1, 2, 3) end},
	{name = "rectangle with one", f = function() p.newRectangleShape(1) end},
}, function(c)
	return failure(c.f), "Incorrect number of parameters"
end)

do
	local box = p.newRectangleShape(10, 20, 30, 40)
	local pts = {box:getPoints()}
	local minx, maxx, miny, maxy = math.huge, -math.huge, math.huge, -math.huge
	for i = 1, #pts, 2 do
		minx, maxx = math.min(minx, pts[i]), math.max(maxx, pts[i])
		miny, maxy = math.min(miny, pts[i + 1]), math.max(maxy, pts[i + 1])
	end
	t.eq("rectangle has four corners", #pts, 8)
	near2("rectangle lower corner", minx, miny, -5, 0)
	near2("rectangle upper corner", maxx, maxy, 25, 40)
end

t.cases("shape kinds", {
	{p.newCircleShape(5), "circle", "CircleShape"},
	{p.newRectangleShape(5, 5), "polygon", "PolygonShape"},
	{p.newPolygonShape(0, 0, 10, 0, 0, 10), "polygon", "PolygonShape"},
	{p.newEdgeShape(0, 0, 10, 0), "edge", "EdgeShape"},
	{p.newChainShape(false, 0, 0, 10, 0), "chain", "ChainShape"},
}, function(c)
	return {c[1]:getType(), c[1]:type(), c[1]:typeOf("Shape")}, {c[2], c[3], true}
end)

t.cases("polygon and chain refusals", {
	{f = function() p.newPolygonShape(0, 0, 10, 0) end, err = "Expected a minimum of 3 vertices, got 2."},
	{f = function() p.newPolygonShape({0, 0, 10, 0, 0, 10, 5, 5, 1, 1, 2, 2, 3, 3, 4, 4, 6, 6}) end, err = "Expected a maximum of 8 vertices, got 9."},
	{f = function() p.newPolygonShape(0, 0, 10, 0, 5) end, err = "Number of vertex components must be a multiple of two."},
	{f = function() p.newPolygonShape(0, 0, 10, 0, 20, 0) end, err = "Box2D assertion failed: false"},
	{f = function() p.newPolygonShape(0, 0, 0.01, 0, 0, 0.01) end, err = "Box2D assertion failed: false"},
	{f = function() p.newPolygonShape(0, 0, 10, 0, 20, 0.00001) end, err = "Box2D assertion failed: area > b2_epsilon"},
	{f = function() p.newChainShape(true, {0, 0, 10, 0}) end, err = "Box2D assertion failed: count >= 3"},
	{f = function() p.newChainShape(false, 0, 0) end, err = "Box2D assertion failed: count >= 2"},
	{f = function() p.newChainShape(false, 0, 0, 10, 0, 10, 0) end,
		err = "Box2D assertion failed: b2DistanceSquared(vertices[i-1], vertices[i]) > b2_linearSlop * b2_linearSlop"},
	{f = function() p.newChainShape(true, 0, 0, 0, 0, 10, 10) end,
		err = "Box2D assertion failed: b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop"},
	{f = function() p.newChainShape(true, 0, 0, 10) end, err = "Number of vertex components must be a multiple of two."},
}, function(c)
	return failure(c.f), c.err
end)
t.ok("an open chain of two vertices", function() p.newChainShape(false, {0, 0, 10, 0}) end)
t.eq("a chain table entry that is not a number reads as 0", {p.newChainShape(false, {"x", 0, 10, 0}):getPoints()}, {0, 0, 10, 0})

do
	local world = p.newWorld()
	t.eq("new world counts no bodies", world:getBodyCount(), 0)
	t.eq("new world lists no bodies", world:getBodyList(), {})
	local b = p.newBody(world)
	t.eq("newBody defaults", {b:getType(), b:getX(), b:getY()}, {"static", 0, 0})
	t.eq("kinematic", p.newBody(world, 0, 0, "kinematic"):getType(), "kinematic")
	t.eq("a table as type means static", p.newBody(world, 0, 0, {}):getType(), "static")
	t.errors("unknown body type", function() p.newBody(world, 0, 0, "floaty") end, "Invalid Body type: floaty", true)
	t.errors("NaN position", function() p.newBody(world, 0 / 0, 0) end, "Box2D assertion failed: bd->position.IsValid()", true)
	t.errors("not a world", function() p.newBody(b) end, "World expected", true)
	world:destroy()
	t.errors("destroyed world", function() p.newBody(world) end, "Attempt to use destroyed world.", true)
end

-- getDistance.
do
	local world = p.newWorld()
	local a = p.newBody(world, 0, 0)
	local b = p.newBody(world, 50, 0)
	local fa = p.newFixture(a, p.newCircleShape(10))
	local fb = p.newFixture(b, p.newCircleShape(10))
	local d, x1, y1, x2, y2 = p.getDistance(fa, fb)
	t.near("distance of two circles", d, 30, 1e-3)
	near2("closest point on the first", x1, y1, 10, 0)
	near2("closest point on the second", x2, y2, 40, 0)
	b:setX(15)
	t.eq("overlapping circles", (p.getDistance(fa, fb)), 0)
	world:destroy()
end

-- Bodies.
do
	local world = p.newWorld(0, 0)
	local body = p.newBody(world, 10, 20, "dynamic")
	p.newFixture(body, p.newCircleShape(5))
	body:setAngle(0.5)
	body:setX(40)
	t.eq("setX keeps y and the angle", {body:getY(), body:getAngle()}, {20, 0.5})
	body:setAngle(1)
	near2("setAngle keeps the position", body:getX(), body:getY(), 40, 20)

	t.errors("applyForce with a lone number", function() body:applyForce(10, 0, 5) end, "Wrong number of parameters.", true)
	t.ok("applyForce with a boolean", function() body:applyForce(10, 0, true) end)
	body:setAwake(false)
	body:applyForce(10, 0, 5, 5)
	t.eq("the point form wakes the body", body:isAwake(), true)
	body:setAwake(false)
	body:applyLinearImpulse(10, 0, false)
	t.eq("an impulse without waking leaves a sleeping body still", {body:getLinearVelocity()}, {0, 0})
	body:applyLinearImpulse(30, 0)
	t.truthy("an impulse changes the velocity at once", (body:getLinearVelocity()) > 0)

	local static = p.newBody(world, 0, 0, "static")
	static:applyLinearImpulse(100, 100)
	t.eq("an impulse on a static body changes nothing", {static:getLinearVelocity()}, {0, 0})

	local b = p.newBody(world, 0, 0)
	t.eq("getWorldPoints of two points", select("#", b:getWorldPoints(1, 2, 3, 4)), 4)
	t.eq("getWorldPoints drops an unpaired number", {b:getWorldPoints(1, 2, 3)}, {1, 2})
	t.errors("getWorldPoints of one number", function() b:getWorldPoints(1) end,
		"Incorrect number of arguments. Got [1], expected at least [2]", true)

	-- Turned a quarter, moving at (3, 4) and spinning at 1 rad/s: the point one
	-- unit along its x axis sits at (10, 21) and moves at (2, 4).
	local turned = p.newBody(world, 10, 20, "dynamic")
	turned:setAngle(math.pi / 2)
	turned:setLinearVelocity(3, 4)
	turned:setAngularVelocity(1)
	for _, c in ipairs({
		{"getWorldPoint", 1, 0, 10, 21},
		{"getWorldVector", 1, 0, 0, 1},
		{"getLocalPoint", 10, 21, 1, 0},
		{"getLocalVector", 0, 1, 1, 0},
		{"getLinearVelocityFromWorldPoint", 10, 21, 2, 4},
		{"getLinearVelocityFromLocalPoint", 1, 0, 2, 4},
	}) do
		local x, y = turned[c[1]](turned, c[2], c[3])
		near2(c[1], x, y, c[4], c[5])
	end

	local m = p.newBody(world, 0, 0, "dynamic")
	p.newFixture(m, p.newCircleShape(30, 0, 10))
	local cx, cy = m:getLocalCenter()
	local inertia = m:getInertia()
	m:setMass(0.3)
	t.near("setMass", m:getMass(), 0.3, 1e-6)
	near2("setMass keeps the centre", select(1, m:getLocalCenter()), select(2, m:getLocalCenter()), cx, cy)
	t.near("setMass keeps the inertia about the origin", m:getInertia(), inertia, inertia * 1e-5)
	t.errors("inertia below what the centre needs", function() m:setMassData(30, 0, 5, 1) end, "Box2D assertion failed: m_I > 0.0f", true)

	t.eq("fresh user data", b:getUserData(), nil)
	local data = {}
	b:setUserData(data)
	t.eq("same user data", rawequal(b:getUserData(), data), true)
	t.errors("setUserData with two values", function() b:setUserData(1, 2) end,
		"Incorrect number of arguments. Got [2], expected [1-1]", true)
	b:destroy()
	t.errors("user data of a destroyed body", function() b:getUserData() end, "Attempt to use destroyed body.", true)
	t.eq("destroyed", b:isDestroyed(), true)
	t.errors("destroy twice", function() b:destroy() end, "Attempt to use destroyed body.", true)
	t.errors("bad type name", function() body:setType("floaty") end, "Invalid Body type: floaty", true)
	world:destroy()
end

-- Fixtures.
do
	local world = p.newWorld(0, 0)
	local body = p.newBody(world, 0, 0, "dynamic")
	local f = p.newFixture(body, p.newCircleShape(10))
	t.eq("new fixture", {f:getCategory(), select("#", f:getMask()), f:getGroupIndex(), f:isSensor(), f:getFriction()},
		{1, 0, 0, false, 0.20000000298023224})
	t.eq("new fixture filter data", {f:getFilterData()}, {1, 65535, 0})
	f:setMask(1, 2)
	t.eq("mask", {f:getMask()}, {1, 2})
	t.eq("mask bits are the complement", select(2, f:getFilterData()), 65532)
	f:setMask()
	t.eq("an empty mask collides with all", select(2, f:getFilterData()), 65535)
	f:setCategory({3, 1})
	t.eq("categories from a table", {f:getCategory()}, {1, 3})
	f:setCategory(2, 2)
	t.eq("repeated categories", {f:getCategory()}, {2})
	f:setCategory()
	t.eq("no categories", {f:getCategory()}, {})
	t.cases("categories out of range", {{v = 0}, {v = 17}, {v = "x"}}, function(c)
		return failure(function() f:setCategory(c.v) end), "Values must be in range 1-16."
	end)
	f:setGroupIndex(-40000)
	t.eq("group index keeps 16 bits", f:getGroupIndex(), 25536)
	f:setGroupIndex(2.9)
	t.eq("group index truncates", f:getGroupIndex(), 2)
	f:setFilterData(65537, 0, 0)
	t.eq("filter data keeps 16 bits", (f:getFilterData()), 1)

	local mass = body:getMass()
	t.errors("negative density", function() f:setDensity(-1) end,
		"Box2D assertion failed: b2IsValid(density) && density >= 0.0f", true)
	t.eq("a refused density changes nothing", f:getDensity(), 1)
	f:setDensity(2)
	t.eq("density does not change the mass", body:getMass(), mass)
	body:resetMassData()
	t.near("until the mass is reset", body:getMass(), mass * 2, 1e-6)

	t.errors("bounding box of child 2 of a circle", function() f:getBoundingBox(2) end,
		"Box2D assertion failed: 0 <= childIndex && childIndex < m_proxyCount", true)
	local x1, y1, x2, y2 = f:getBoundingBox()
	t.truthy("bounding box holds the circle", x1 <= -10 and y1 <= -10 and x2 >= 10 and y2 >= 10)
	body:setActive(false)
	t.errors("an inactive body has no boxes", function() f:getBoundingBox(1) end,
		"Box2D assertion failed: 0 <= childIndex && childIndex < m_proxyCount", true)
	body:setActive(true)

	t.eq("a missing ray returns nothing", select("#", f:rayCast(100, 100, 200, 100, 1)), 0)
	local nx, ny, frac = f:rayCast(-50, 0, 50, 0, 1)
	t.eq("a ray hits the circle", {nx, ny}, {-1, 0})
	t.near("at its surface", frac, 0.4, 1e-4)
	t.eq("testPoint", {f:testPoint(5, 5), f:testPoint(20, 0)}, {true, false})
	local mx, my, mm, mi = f:getMassData()
	t.eq("mass data centre", {mx, my}, {0, 0})

	local s1, s2 = f:getShape(), f:getShape()
	t.eq("getShape returns new views", rawequal(s1, s2), false)
	t.eq("the view is the fixture's", s1:getRadius(), 10)
	s1:setRadius(20)
	t.eq("changing the view changes the fixture", f:getShape():getRadius(), 20)

	f:setUserData(nil)
	t.eq("user data nil", f:getUserData(), nil)

	f:destroy()
	t.eq("fixture destroyed", f:isDestroyed(), true)
	t.errors("destroy twice", function() f:destroy() end, "Attempt to use destroyed fixture.", true)
	t.errors("a view of a destroyed fixture", function() s1:getRadius() end, "Attempt to use destroyed fixture.", true)

	local g = p.newFixture(body, p.newRectangleShape(10, 10))
	body:destroy()
	t.eq("a body takes its fixtures along", g:isDestroyed(), true)
	world:destroy()
end

-- Shapes.
do
	t.near("polygon radius is the skin", p.newRectangleShape(10, 10):getRadius(), 0.01 * 30, 1e-6)
	local c = p.newCircleShape(7)
	c:setRadius(13)
	t.near("circle radius", c:getRadius(), 13, 1e-5)
	c:setPoint(3, 4)
	near2("circle point", select(1, c:getPoint()), select(2, c:getPoint()), 3, 4)
	local cx, cy, mass, inertia = c:computeMass(1)
	near2("mass centre is the circle's", cx, cy, 3, 4)
	p.setMeter(60)
	local _, _, mass2, inertia2 = c:computeMass(1)
	p.setMeter(30)
	t.near("mass does not change with the meter", mass2, mass, 1e-6)
	t.near("inertia grows with its square", inertia2, inertia * 4, inertia * 1e-4)
	t.eq("a segment missing the shape", select("#", c:rayCast(100, 100, 200, 100, 1, 0, 0, 0)), 0)
	t.eq("testPoint at a placement", {c:testPoint(100, 0, 0, 103, 4), c:testPoint(0, 0, 0, 103, 4)}, {true, false})

	local e = p.newEdgeShape(0, 0, 10, 0)
	t.eq("fresh edge has no next vertex", select("#", e:getNextVertex()), 0)
	e:setNextVertex(5, 6)
	local nx, ny = e:getNextVertex()
	near2("next vertex", nx, ny, 5, 6)
	e:setNextVertex()
	t.eq("cleared next vertex", select("#", e:getNextVertex()), 0)
	e:setPreviousVertex(-1, -2)
	near2("previous vertex", select(1, e:getPreviousVertex()), select(2, e:getPreviousVertex()), -1, -2)
	t.eq("edge points", {e:getPoints()}, {0, 0, 10, 0})

	local chain = p.newChainShape(false, 0, 0, 10, 0, 20, 10)
	t.eq("vertex count", chain:getVertexCount(), 3)
	t.eq("first point", {chain:getPoint(1)}, {0, 0})
	t.errors("point 0", function() chain:getPoint(0) end, "Physics error: index out of bounds", true)
	t.errors("point past the end", function() chain:getPoint(4) end, "Physics error: index out of bounds", true)
	t.errors("child edge past the end", function() chain:getChildEdge(3) end,
		"Box2D assertion failed: 0 <= index && index < m_count - 1", true)
	t.errors("child edge 0", function() chain:getChildEdge(0) end,
		"Box2D assertion failed: 0 <= index && index < m_count - 1", true)
	local edge = chain:getChildEdge(1)
	t.eq("child edge", {edge:type(), edge:getPoints()}, {"EdgeShape", 0, 0, 10, 0})
	t.eq("an inner child edge has its neighbour as next vertex", {edge:getNextVertex()}, {20, 10})
	t.errors("chain ray cast below child 1", function() chain:rayCast(0, -5, 0, 5, 1, 0, 0, 0, 0) end,
		"Box2D assertion failed: 0 <= childIndex", true)
	t.errors("chain ray cast past the end", function() chain:rayCast(0, -5, 0, 5, 1, 0, 0, 0, 4) end,
		"Box2D assertion failed: childIndex < m_count", true)
	t.errors("chain bounding box below child 1", function() chain:computeAABB(0, 0, 0, -3) end,
		"Box2D assertion failed: 0 <= childIndex", true)
	t.ok("chain ghost vertices", function() chain:setNextVertex(30, 10); chain:setPreviousVertex(-10, 0) end)
	t.eq("chain next vertex", {chain:getNextVertex()}, {30, 10})

	local loop = p.newChainShape(true, 0, 0, 10, 0, 10, 10)
	t.errors("next vertex of a loop", function() loop:setNextVertex(1, 1) end,
		"Physics error: Can't call setNextVertex on a loop ChainShape", true)
	t.errors("previous vertex of a loop", function() loop:setPreviousVertex(1, 1) end,
		"Physics error: Can't call setPreviousVertex on a loop ChainShape", true)
	t.ok("clearing a loop's next vertex", function() loop:setNextVertex() end)
	t.eq("a loop stores its closing vertex", loop:getVertexCount(), 4)

	local world = p.newWorld()
	local body = p.newBody(world)
	local view = p.newFixture(body, loop):getShape()
	t.errors("a fixture's view of a loop is still a loop", function() view:setNextVertex(1, 1) end,
		"Physics error: Can't call setNextVertex on a loop ChainShape", true)
	t.errors("a loop whose last vertex repeats its first", function()
		p.newFixture(body, p.newChainShape(true, 0, 0, 10, 0, 10, 10, 0, 0))
	end, "Box2D assertion failed: b2DistanceSquared(vertices[i-1], vertices[i]) > b2_linearSlop * b2_linearSlop", true)
	world:destroy()
end

t.done()
