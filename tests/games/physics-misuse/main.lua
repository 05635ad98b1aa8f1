-- Bad calls get their errors and never end the process: Box2D's own checks
-- (which abort) are never reached from a script.
local t = require("testing")
local p = dido.physics
local nan, inf = 0 / 0, math.huge

local function failure(f)
	local ok, err = pcall(f)
	if ok then return "no error" end
	return (tostring(err):gsub("^[^:]*:%d+: ", ""))
end

local function scene()
	local world = p.newWorld(0, 300)
	local ground = p.newBody(world, 0, 100)
	p.newFixture(ground, p.newEdgeShape(-500, 0, 500, 0))
	local ball = p.newBody(world, 0, 80, "dynamic")
	local fixture = p.newFixture(ball, p.newCircleShape(10))
	local box = p.newBody(world, 100, 0, "dynamic")
	p.newFixture(box, p.newRectangleShape(10, 10))
	return world, ball, fixture, box
end

local world, ball, fixture, box = scene()

local lock = "Box2D assertion failed: IsLocked() == false"
local bodyLock = "Box2D assertion failed: m_world->IsLocked() == false"

-- What a script may not do while the world steps or runs its callbacks.
local lockedCalls = {
	{name = "newBody", f = function() p.newBody(world, 0, 0, "dynamic") end, err = lock},
	{name = "newFixture", f = function() p.newFixture(box, p.newCircleShape(3)) end, err = bodyLock},
	{name = "setType", f = function() box:setType("static") end, err = bodyLock},
	{name = "setPosition", f = function() box:setPosition(0, 0) end, err = bodyLock},
	{name = "setAngle", f = function() box:setAngle(1) end, err = bodyLock},
	{name = "setActive", f = function() box:setActive(false) end, err = bodyLock},
	{name = "setMassData", f = function() box:setMassData(0, 0, 1, 1) end, err = bodyLock},
	{name = "resetMassData", f = function() box:resetMassData() end, err = bodyLock},
	{name = "translateOrigin", f = function() world:translateOrigin(1, 1) end, err = "Box2D assertion failed: (m_flags & e_locked) == 0"},
	{name = "update", f = function() world:update(1 / 60) end, err = "Physics error: World:update called from inside one of the world's callbacks"},
}

local function runLocked(where)
	local got = {}
	for _, c in ipairs(lockedCalls) do got[c.name] = failure(c.f) end
	return got
end
local expected = {}
for _, c in ipairs(lockedCalls) do expected[c.name] = c.err end

local inBegin, inFilter, inQuery, inEnd
world:setCallbacks(function() inBegin = inBegin or runLocked() end)
world:setContactFilter(function() inFilter = inFilter or runLocked(); return true end)
for _ = 1, 60 do world:update(1 / 60) end
world:queryBoundingBox(-1000, -1000, 1000, 1000, function() inQuery = inQuery or runLocked(); return true end)
world:setCallbacks(nil, function() inEnd = inEnd or runLocked() end)
world:setContactFilter()
ball:destroy()
t.eq("while stepping", inBegin, expected)
t.eq("in the contact filter", inFilter, expected)
t.eq("in a query", inQuery, expected)
t.eq("in an end callback fired by destroy", inEnd, expected)
world:setCallbacks()
world:destroy()

-- Bad values, each refused with its message.
world, ball, fixture, box = scene()
local chain = p.newChainShape(false, 0, 0, 10, 0, 20, 0)
local chainFixture = p.newFixture(p.newBody(world, 0, -200), chain)
local zeroBox = p.newRectangleShape(0, 10)
t.cases("bad calls", {
	{"NaN position", function() p.newBody(world, nan, 0) end, "Box2D assertion failed: bd->position.IsValid()"},
	{"infinite position", function() p.newBody(world, 0, inf) end, "Box2D assertion failed: bd->position.IsValid()"},
	{"NaN setPosition", function() ball:setPosition(nan, 0) end, "Box2D assertion failed: position.IsValid() && b2IsValid(angle)"},
	{"NaN setX", function() ball:setX(nan) end, "Box2D assertion failed: position.IsValid() && b2IsValid(angle)"},
	{"infinite angle", function() ball:setAngle(inf) end, "Box2D assertion failed: position.IsValid() && b2IsValid(angle)"},
	{"NaN velocity", function() ball:setLinearVelocity(nan, 1) end, "Box2D assertion failed: v.IsValid()"},
	{"NaN angular velocity", function() ball:setAngularVelocity(nan) end, "Box2D assertion failed: b2IsValid(omega)"},
	{"NaN force", function() ball:applyForce(nan, 0) end, "Box2D assertion failed: force.IsValid()"},
	{"huge impulse", function() ball:applyLinearImpulse(1e300, 0) end, "Box2D assertion failed: impulse.IsValid()"},
	{"NaN torque", function() ball:applyTorque(nan) end, "Box2D assertion failed: b2IsValid(torque)"},
	{"NaN gravity", function() world:setGravity(nan, 0) end, "Box2D assertion failed: gravity.IsValid()"},
	{"NaN world", function() p.newWorld(nan, 0) end, "Box2D assertion failed: gravity.IsValid()"},
	{"NaN time step", function() world:update(nan) end, "Box2D assertion failed: b2IsValid(dt)"},
	{"NaN origin", function() world:translateOrigin(nan, 0) end, "Box2D assertion failed: newOrigin.IsValid()"},
	{"NaN mass", function() box:setMassData(0, 0, nan, 1) end,
		"Box2D assertion failed: massData->center.IsValid() && b2IsValid(massData->mass) && b2IsValid(massData->I)"},
	{"inertia too small for its centre", function() box:setMassData(100, 0, 1, 1) end, "Box2D assertion failed: m_I > 0.0f"},
	{"setInertia below the centre's share", function() box:setMassData(30, 0, 1, 900); box:setInertia(1) end, "Box2D assertion failed: m_I > 0.0f"},
	{"zero-area box on a dynamic body", function() p.newFixture(box, zeroBox) end, "Box2D assertion failed: area > b2_epsilon"},
	{"zero-area box made dynamic", function()
		local b = p.newBody(world, 0, 0, "static")
		p.newFixture(b, zeroBox)
		b:setType("dynamic")
	end, "Box2D assertion failed: area > b2_epsilon"},
	{"zero-area box's mass", function() zeroBox:computeMass(1) end, "Box2D assertion failed: area > b2_epsilon"},
	{"negative density", function() p.newFixture(box, p.newCircleShape(1), -1) end, "Box2D assertion failed: b2IsValid(density) && density >= 0.0f"},
	{"NaN density", function() fixture:setDensity(nan) end, "Box2D assertion failed: b2IsValid(density) && density >= 0.0f"},
	{"NaN friction", function() fixture:setFriction(nan) end, "Box2D assertion failed: b2IsValid(friction)"},
	{"NaN radius", function() p.newCircleShape(nan) end, "Box2D assertion failed: m_p.IsValid() && b2IsValid(m_radius)"},
	{"NaN polygon vertex", function() p.newPolygonShape(0, 0, nan, 0, 0, 10) end, "Box2D assertion failed: vertices[i].IsValid()"},
	{"NaN chain vertex", function() p.newChainShape(false, 0, 0, 0, nan) end, "Box2D assertion failed: vertices[i].IsValid()"},
	{"collinear polygon", function() p.newPolygonShape(0, 0, 5, 5, 10, 10, 20, 20) end, "Box2D assertion failed: false"},
	{"coincident polygon", function() p.newPolygonShape(1, 1, 1, 1, 1, 1) end, "Box2D assertion failed: false"},
	{"loop of two", function() p.newChainShape(true, 0, 0, 10, 0) end, "Box2D assertion failed: count >= 3"},
	{"chain of one", function() p.newChainShape(false, {5, 5}) end, "Box2D assertion failed: count >= 2"},
	{"chain with a repeated vertex", function() p.newChainShape(false, 0, 0, 1, 1, 1, 1) end,
		"Box2D assertion failed: b2DistanceSquared(vertices[i-1], vertices[i]) > b2_linearSlop * b2_linearSlop"},
	{"chain fixture ray below child 1", function() chainFixture:rayCast(5, -5, 5, 5, 1, 0) end, "Box2D assertion failed: 0 <= childIndex"},
	{"chain fixture ray past the end", function() chainFixture:rayCast(5, -5, 5, 5, 1, 4) end, "Box2D assertion failed: childIndex < m_count"},
	{"chain box past the end", function() chainFixture:getBoundingBox(3) end, "Box2D assertion failed: 0 <= childIndex && childIndex < m_proxyCount"},
	{"box of child -1", function() fixture:getBoundingBox(-1) end, "Box2D assertion failed: 0 <= childIndex && childIndex < m_proxyCount"},
	{"child edge past the end", function() chain:getChildEdge(3) end, "Box2D assertion failed: 0 <= index && index < m_count - 1"},
	{"negative ray fraction", function() fixture:rayCast(-50, 0, 50, 0, -1) end,
		"Box2D assertion failed: input.p1.IsValid() && input.p2.IsValid() && 0.0f <= input.maxFraction"},
	{"NaN shape ray", function() p.newRectangleShape(5, 5):rayCast(0, 0, 10, 10, nan, 0, 0, 0) end,
		"Box2D assertion failed: input.p1.IsValid() && input.p2.IsValid() && 0.0f <= input.maxFraction"},
	{"zero-length world ray", function() world:rayCast(5, 5, 5, 5, function() return 1 end) end, "Box2D assertion failed: r.LengthSquared() > 0.0f"},
	{"NaN world ray", function() world:rayCast(nan, 5, 5, 5, function() return 1 end) end, "Box2D assertion failed: p1.IsValid() && p2.IsValid()"},
	{"NaN query box", function() world:queryBoundingBox(nan, 0, 1, 1, function() return true end) end, "Box2D assertion failed: aabb.IsValid()"},
	{"ray callback without a number", function() world:rayCast(0, -100, 0, 200, function() end) end, "Raycast callback didn't return a number!"},
	{"callbacks that are not functions", function() world:setCallbacks(1) end, "bad argument #1 to 'setCallbacks' (function expected, got number)"},
	{"filter that is not a function", function() world:setContactFilter({}) end, "bad argument #1 to 'setContactFilter' (function expected, got table)"},
}, function(c)
	return failure(c[2]), c[3]
end)

-- The world still runs after all of that.
for _ = 1, 120 do world:update(1 / 60) end
t.near("the ball still lands", ball:getY(), 90, 1)

-- Every method of every physics type with wrong types, nil, NaN and huge
-- numbers: only errors, never an abort, and the world keeps stepping.
local argsets = {
	{}, {nil}, {"x"}, {{}}, {true}, {ball},
	{nan}, {nan, nan}, {nan, nan, nan, nan}, {nan, nan, nan, nan, nan, nan, nan, nan, nan},
	{inf, inf, inf, inf}, {-inf, -inf, -inf, -inf, -inf, -inf, -inf, -inf},
	{1e300, 1e300, 1e300, 1e300, 1e300, 1e300}, {-1e300, 1e300, -1e300, 1e300, 1e300, 1e300, 1e300},
	{1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30}, {3e38, 3e38, -3e38, 3e38, 3e38},
	{-1, -1, -1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
	{2 ^ 31, -2 ^ 31, 2 ^ 40, -2 ^ 40},
}

local function sweepScene()
	local w, b, f = scene()
	local bowl = p.newBody(w, 0, 0)
	local cf = p.newFixture(bowl, p.newChainShape(false, -100, -100, -100, 50, 100, 50, 100, -100))
	for _ = 1, 10 do w:update(1 / 60) end
	local c = p.newBody(w, 50, 50, "dynamic")
	p.newFixture(c, p.newCircleShape(5))
	local d = p.newBody(w, -50, 50, "dynamic")
	p.newFixture(d, p.newCircleShape(5))
	local r1 = p.newRevoluteJoint(bowl, c, 50, 50)
	local r2 = p.newPrismaticJoint(bowl, d, -50, 50, 1, 0)
	return {world = w, body = b, fixture = f, chainFixture = cf, contact = w:getContactList()[1],
		circle = p.newCircleShape(5), polygon = p.newRectangleShape(5, 5), edge = p.newEdgeShape(0, 0, 10, 0),
		chain = p.newChainShape(true, 0, 0, 10, 0, 10, 10), circleView = f:getShape(), chainView = cf:getShape(),
		revolute = r1, prismatic = r2, gear = p.newGearJoint(r1, r2, 2),
		distance = p.newDistanceJoint(b, c, 0, 80, 50, 50), weld = p.newWeldJoint(c, d, 0, 50),
		friction = p.newFrictionJoint(b, d, 0, 60), wheel = p.newWheelJoint(b, c, 0, 80, 0, 1),
		rope = p.newRopeJoint(b, d, 0, 80, -50, 50, 200), mouse = p.newMouseJoint(c, 50, 50),
		pulley = p.newPulleyJoint(b, d, 0, 0, -50, 0, 0, 80, -50, 50), motor = p.newMotorJoint(c, d),
		bodies = {b, c, d}}
end

local calls, nonString = 0, 0
local function try(f, ...)
	calls = calls + 1
	local ok, err = pcall(f, ...)
	if not ok and type(err) ~= "string" then nonString = nonString + 1 end
end

local kinds = {"world", "body", "fixture", "chainFixture", "contact", "circle", "polygon", "edge", "chain", "circleView", "chainView",
	"revolute", "prismatic", "gear", "distance", "weld", "friction", "wheel", "rope", "mouse", "pulley", "motor"}
local survived = true
for _, kind in ipairs(kinds) do
	local s = sweepScene()
	local names = {}
	for name in pairs(getmetatable(s[kind]).__index) do
		if name:sub(1, 2) ~= "__" then names[#names + 1] = name end
	end
	table.sort(names)
	for _, name in ipairs(names) do
		for _, args in ipairs(argsets) do
			local obj = s[kind]
			if obj.isDestroyed and obj:isDestroyed() or s.world:isDestroyed() then s = sweepScene(); obj = s[kind] end
			try(obj[name], obj, unpack(args, 1, table.maxn(args)))
			try(obj[name], args[1], unpack(args, 1, table.maxn(args)))
			p.setMeter(30)
			if not s.world:isDestroyed() then try(s.world.update, s.world, 1 / 60) end
		end
	end
	s.world:destroy()
end
for name, f in pairs(p) do
	for _, args in ipairs(argsets) do try(f, unpack(args, 1, table.maxn(args))) end
	p.setMeter(30)
end
-- The joint constructors again, given bodies (and joints) so the numbers reach them.
do
	local s = sweepScene()
	for name, f in pairs(p) do
		if name:find("Joint$") then
			for _, args in ipairs(argsets) do
				local first = name == "newGearJoint" and s.revolute or s.bodies[1]
				local second = name == "newGearJoint" and s.prismatic or s.bodies[2]
				try(f, first, second, unpack(args, 1, table.maxn(args)))
				try(f, s.bodies[3], unpack(args, 1, table.maxn(args)))
				try(f, first, first, unpack(args, 1, table.maxn(args)))
				try(s.world.update, s.world, 1 / 60)
			end
		end
	end
	s.world:destroy()
end
collectgarbage()
t.eq("every error of the sweep is a message", nonString, 0)
t.truthy("the sweep made its calls", calls > 10000)

local w2, ball2 = scene()
for _ = 1, 120 do w2:update(1 / 60) end
t.near("a new world after the sweep", ball2:getY(), 90, 1)

t.done()
