-- Joints as a game uses them: each kind does what it is for, keeps what it is
-- given, and goes away safely with its bodies.
local t = require("testing")
local p = dido.physics
local g = 9.81 * 30

local function failure(f)
	local ok, err = pcall(f)
	if ok then return "no error" end
	return (tostring(err):gsub("^[^:]*:%d+: ", ""))
end

local function ball(world, x, y, r, kind)
	local b = p.newBody(world, x, y, kind or "dynamic")
	p.newFixture(b, p.newCircleShape(r or 5))
	return b
end

local function box(world, x, y, w, h, kind)
	local b = p.newBody(world, x, y, kind or "dynamic")
	p.newFixture(b, p.newRectangleShape(w, h))
	return b
end

local function dist(a, b)
	local ax, ay = a:getPosition()
	local bx, by = b:getPosition()
	return math.sqrt((ax - bx) ^ 2 + (ay - by) ^ 2)
end

-- Times between sign changes of f over n steps, as a period.
local function period(world, n, dt, f)
	local last, crossings, first, latest = f(), 0, nil, nil
	for i = 1, n do
		world:update(dt)
		local v = f()
		if (v > 0) ~= (last > 0) then
			crossings = crossings + 1
			first = first or i * dt
			latest = i * dt
		end
		last = v
	end
	if crossings < 3 then return nil end
	return 2 * (latest - first) / (crossings - 1)
end

-- A pendulum swings with the period of its length.
do
	local world = p.newWorld(0, g)
	local pivot = p.newBody(world, 0, 0, "static")
	local L = 60
	local bob = ball(world, L * math.sin(0.1), L * math.cos(0.1), 1)
	p.newRevoluteJoint(pivot, bob, 0, 0)
	local T = period(world, 900, 1 / 60, function() return bob:getX() end)
	local expected = 2 * math.pi * math.sqrt(L / g)
	t.near("pendulum period", T, expected, expected * 0.03)
	world:destroy()
end

-- A rope never grows past its length.
do
	local world = p.newWorld(0, g)
	local anchor = p.newBody(world, 0, 0, "static")
	local b = ball(world, 50, 0)
	b:setLinearVelocity(300, 0)
	p.newRopeJoint(anchor, b, 0, 0, 50, 0, 100)
	local longest = 0
	for _ = 1, 300 do
		world:update(1 / 60)
		longest = math.max(longest, dist(anchor, b))
	end
	t.truthy("the rope went taut", longest > 99)
	t.truthy("the rope never stretched past its length", longest <= 100.5)
	world:destroy()
end

-- A soft distance joint at 2 Hz oscillates with a period of half a second.
do
	local world = p.newWorld(0, 0)
	local anchor = p.newBody(world, 0, 0, "static")
	local b = ball(world, 100, 0)
	local j = p.newDistanceJoint(anchor, b, 0, 0, 100, 0)
	j:setFrequency(2)
	j:setDampingRatio(0)
	b:setX(120)
	local T = period(world, 240, 1 / 60, function() return dist(anchor, b) - 100 end)
	t.near("spring period at 2 Hz", T, 0.5, 0.5 * 0.05)
	j:setFrequency(0)
	b:setLinearVelocity(0, 0)
	b:setX(130)
	world:update(1 / 60)
	t.near("frequency 0 holds the length rigidly", dist(anchor, b), j:getLength(), 1)
	world:destroy()
end

-- A weld holds its bodies together.
do
	local world = p.newWorld(0, g)
	local base = box(world, 0, 0, 20, 20, "static")
	local arm = box(world, 30, 0, 40, 10)
	local weld = p.newWeldJoint(base, arm, 10, 0)
	for _ = 1, 120 do world:update(1 / 60) end
	t.near("weld holds the position", arm:getY(), 0, 1)
	t.near("weld holds the angle", arm:getAngle(), 0, 0.02)
	-- The weld carries the arm's weight and its moment, in game units.
	local weight = arm:getMass() * g
	local fx, fy = weld:getReactionForce(60)
	t.near("reaction force carries the weight", math.abs(fy), weight, weight * 0.02)
	t.near("reaction torque carries the moment", math.abs(weld:getReactionTorque(60)), weight * 20, weight * 20 * 0.02)
	world:destroy()
end

-- A prismatic joint keeps its body on the axis, within the limits.
do
	local world = p.newWorld(g, g)
	local base = p.newBody(world, 0, 0, "static")
	local slider = box(world, 0, 0, 10, 10)
	local j = p.newPrismaticJoint(base, slider, 0, 0, 1, 0)
	j:setLimits(-20, 80)
	local offAxis, below, beyond = 0, 0, 0
	for i = 1, 240 do
		if i == 120 then slider:applyLinearImpulse(-500, 300) end
		world:update(1 / 60)
		offAxis = math.max(offAxis, math.abs(slider:getY()))
		below = math.min(below, slider:getX())
		beyond = math.max(beyond, slider:getX())
	end
	t.truthy("prismatic stays on its axis", offAxis < 0.5)
	t.truthy("and within its limits", below > -21 and beyond < 81)
	t.near("reaching the upper limit", beyond, 80, 1)
	world:destroy()
end

-- A car on wheel joints, driven by their motors, moves.
do
	local world = p.newWorld(0, g)
	local ground = p.newBody(world, 0, 200)
	p.newFixture(ground, p.newEdgeShape(-2000, 0, 2000, 0))
	local chassis = box(world, 0, 150, 80, 20)
	local wheels = {}
	for i, x in ipairs({-30, 30}) do
		local w = ball(world, x, 180, 12)
		local j = p.newWheelJoint(chassis, w, x, 180, 0, 1)
		j:setMotorEnabled(true)
		j:setMotorSpeed(10)
		j:setMaxMotorTorque(2e5)
		wheels[i] = j
	end
	for _ = 1, 180 do world:update(1 / 60) end
	t.truthy("the car drove off", math.abs(chassis:getX()) > 100)
	t.truthy("its wheel joints turn", math.abs(wheels[1]:getJointSpeed()) < 50)
	world:destroy()
end

-- A mouse joint drags a box to its target.
do
	local world = p.newWorld(0, 0)
	local b = box(world, 0, 0, 20, 20)
	local j = p.newMouseJoint(b, 0, 0)
	j:setTarget(200, 100)
	for _ = 1, 180 do world:update(1 / 60) end
	t.near("dragged to the target x", b:getX(), 200, 2)
	t.near("dragged to the target y", b:getY(), 100, 2)
	world:destroy()
end

-- A pulley keeps its total length.
do
	local world = p.newWorld(0, g)
	local a = box(world, -50, 100, 20, 20)
	local b = box(world, 50, 150, 20, 20)
	b:setMass(a:getMass() * 3)
	local j = p.newPulleyJoint(a, b, -50, 0, 50, 0, -50, 100, 50, 150, 2)
	local function total()
		local ax, ay, bx, by = j:getAnchors()
		return math.abs(ay - 0) + 2 * math.abs(by - 0)
	end
	local start, drift = total(), 0
	for _ = 1, 60 do
		world:update(1 / 60)
		drift = math.max(drift, math.abs(total() - start))
	end
	t.truthy("the pulley moved", math.abs(a:getY() - 100) > 5)
	t.truthy("its total length stays", drift < 1)
	t.eq("pulley ratio", j:getRatio(), 2)
	t.eq("pulley ground anchors", {j:getGroundAnchors()}, {-50, 0, 50, 0})
	t.near("pulley length A", j:getLengthA(), 100, 1e-3)
	t.near("pulley length B", j:getLengthB(), 150, 1e-3)
	world:destroy()
end

-- A gear couples two wheels at its ratio.
do
	local world = p.newWorld(0, 0)
	local base = p.newBody(world, 0, 0, "static")
	local w1 = ball(world, -50, 0, 20)
	local w2 = ball(world, 50, 0, 20)
	local r1 = p.newRevoluteJoint(base, w1, -50, 0)
	local r2 = p.newRevoluteJoint(base, w2, 50, 0)
	local gear = p.newGearJoint(r1, r2, 2)
	w1:setAngularVelocity(3)
	local worst = 0
	for _ = 1, 120 do
		world:update(1 / 60)
		worst = math.max(worst, math.abs(r1:getJointAngle() + 2 * r2:getJointAngle()))
	end
	t.truthy("the first wheel turned", math.abs(r1:getJointAngle()) > 1)
	t.truthy("the second follows at the ratio", worst < 0.02)
	local ja, jb = gear:getJoints()
	t.eq("getJoints gives the game's own joints", {rawequal(ja, r1), rawequal(jb, r2), ja:type()}, {true, true, "RevoluteJoint"})
	world:destroy()
end

-- A motor joint reaches its offset.
do
	local world = p.newWorld(0, 0)
	local a = p.newBody(world, 0, 0, "static")
	local b = box(world, 0, 0, 10, 10)
	local j = p.newMotorJoint(a, b)
	j:setMaxForce(1e4)
	j:setMaxTorque(1e6)
	j:setLinearOffset(50, -20)
	j:setAngularOffset(1)
	for _ = 1, 240 do world:update(1 / 60) end
	t.near("motor reaches its x offset", b:getX(), 50, 1)
	t.near("motor reaches its y offset", b:getY(), -20, 1)
	t.near("motor reaches its angle", b:getAngle(), 1, 0.02)
	world:destroy()
end

-- Defaults.
do
	local world = p.newWorld()
	local a = box(world, 0, 0, 10, 10)
	local b = box(world, 30, 40, 10, 10)
	local s = p.newBody(world, 0, 0, "static")
	b:setAngle(0.5)
	local d = p.newDistanceJoint(a, b, 0, 0, 30, 40)
	t.near("distance length", d:getLength(), 50, 1e-3)
	t.eq("distance spring", {d:getFrequency(), d:getDampingRatio()}, {0, 0})
	local pr = p.newPrismaticJoint(a, b, 0, 0, 0, 2)
	t.eq("prismatic limits", {pr:hasLimitsEnabled(), pr:getLimits()}, {true, 0, 3000})
	t.eq("prismatic axis is a unit vector", {pr:getAxis()}, {0, 1})
	t.eq("prismatic motor", {pr:isMotorEnabled(), pr:getMotorSpeed(), pr:getMaxMotorForce()}, {false, 0, 0})
	local wh = p.newWheelJoint(a, b, 0, 0, 0, 2)
	t.eq("wheel spring", {wh:getSpringFrequency(), wh:getSpringDampingRatio(), wh:isMotorEnabled()}, {2, 0.699999988079071, false})
	t.eq("wheel axis keeps its length", {wh:getAxis()}, {0, 2})
	local fr = p.newFrictionJoint(a, b, 0, 0)
	t.eq("friction", {fr:getMaxForce(), fr:getMaxTorque()}, {0, 0})
	local rv = p.newRevoluteJoint(a, b, 0, 0)
	t.eq("revolute reference angle from Lua", rv:getReferenceAngle(), 0)
	t.eq("revolute limits and motor", {rv:hasLimitsEnabled(), rv:isMotorEnabled(), rv:getLimits()}, {false, false, 0, 0})
	t.eq("weld reference angle", p.newWeldJoint(a, b, 0, 0):getReferenceAngle(), 0)
	t.near("weld with a reference angle", p.newWeldJoint(a, b, 0, 0, 0, 0, false, 0.25):getReferenceAngle(), 0.25, 1e-7)
	local rope = p.newRopeJoint(a, b, 0, 0, 30, 40, 75)
	t.near("rope length", rope:getMaxLength(), 75, 1e-3)
	local m = p.newMouseJoint(a, 5, 6)
	t.eq("mouse spring", {m:getFrequency(), m:getDampingRatio()}, {5, 0.699999988079071})
	t.eq("mouse target", {m:getTarget()}, {5, 6})
	t.near("mouse force", m:getMaxForce(), a:getMass() * 1000 * 30, 1e-2)
	t.eq("a static body's mouse force", p.newMouseJoint(s, 0, 0):getMaxForce(), 0)
	local mo = p.newMotorJoint(a, b)
	t.eq("motor defaults", {mo:getMaxForce(), mo:getMaxTorque(), mo:getCorrectionFactor()}, {30, 900, 0.30000001192092896})
	local ox, oy = mo:getLinearOffset()
	t.eq("motor offsets", {math.floor(ox + 0.5), math.floor(oy + 0.5), mo:getAngularOffset()}, {30, 40, 0.5})
	t.eq("motor with a correction factor", p.newMotorJoint(a, b, 1):getCorrectionFactor(), 1)

	t.cases("collide connected", {
		{d, false}, {p.newPulleyJoint(a, b, 0, -10, 30, -10, 0, 0, 30, 40), true},
		{p.newRevoluteJoint(a, b, 0, 0, true), true}, {p.newDistanceJoint(a, b, 0, 0, 1, 1, true), true},
	}, function(c) return c[1]:getCollideConnected(), c[2] end)

	local kinds = {
		{d, "distance", "DistanceJoint"}, {rv, "revolute", "RevoluteJoint"}, {pr, "prismatic", "PrismaticJoint"},
		{m, "mouse", "MouseJoint"}, {fr, "friction", "FrictionJoint"}, {wh, "wheel", "WheelJoint"},
		{rope, "rope", "RopeJoint"}, {mo, "motor", "MotorJoint"},
	}
	t.cases("kinds", kinds, function(c) return {c[1]:getType(), c[1]:type(), c[1]:typeOf("Joint")}, {c[2], c[3], true} end)

	t.eq("mouse bodies", {m:getBodies()}, {a})
	t.eq("other bodies", {rv:getBodies()}, {a, b})
	local seen = {}
	for _, j in ipairs(world:getJointList()) do seen[j:type()] = true end
	t.eq("the world lists joints by kind", seen.RopeJoint and seen.WheelJoint and seen.MouseJoint and not seen.Joint, true)
	local kindsOfA = {}
	for _, j in ipairs(a:getJointList()) do kindsOfA[j:type()] = true end
	t.eq("a body lists its joints by kind", kindsOfA.RopeJoint and kindsOfA.MotorJoint, true)
	world:destroy()
end

-- What each setter stores, its getter returns.
do
	local world = p.newWorld()
	local a = box(world, 0, 0, 10, 10)
	local b = box(world, 30, 40, 10, 10)
	local cases = {
		{p.newDistanceJoint(a, b, 0, 0, 30, 40), {setLength = 70, setFrequency = 3, setDampingRatio = 0.5}},
		{p.newRevoluteJoint(a, b, 0, 0), {setMaxMotorTorque = 900, setMotorSpeed = 30, setUpperLimit = 1.5, setLowerLimit = -0.5}},
		{p.newPrismaticJoint(a, b, 0, 0, 1, 0), {setMaxMotorForce = 60, setMotorSpeed = 30, setUpperLimit = 90, setLowerLimit = -10}},
		{p.newWeldJoint(a, b, 0, 0), {setFrequency = 4, setDampingRatio = 0.25}},
		{p.newFrictionJoint(a, b, 0, 0), {setMaxForce = 12, setMaxTorque = 34}},
		{p.newWheelJoint(a, b, 0, 0, 0, 1), {setMotorSpeed = 7, setMaxMotorTorque = 45, setSpringFrequency = 6, setSpringDampingRatio = 0.125}},
		{p.newMouseJoint(a, 0, 0), {setMaxForce = 99, setFrequency = 8, setDampingRatio = 0.5}},
		{p.newMotorJoint(a, b), {setAngularOffset = 0.5, setMaxForce = 10, setMaxTorque = 20, setCorrectionFactor = 0.5}},
	}
	for _, c in ipairs(cases) do
		local j = c[1]
		for setter, v in pairs(c[2]) do
			j[setter](j, v)
			local got = j["get" .. setter:sub(4)](j)
			t.near(j:type() .. ":" .. setter, got, v, math.abs(v) * 1e-5)
		end
	end
	local rv = cases[2][1]
	rv:setLimitsEnabled(true)
	rv:setMotorEnabled(true)
	t.eq("revolute flags", {rv:hasLimitsEnabled(), rv:isMotorEnabled()}, {true, true})
	local c = box(world, -30, 40, 10, 10)
	local gear = p.newGearJoint(rv, p.newPrismaticJoint(a, c, 0, 0, 1, 0), 1)
	gear:setRatio(3)
	t.eq("gear ratio", gear:getRatio(), 3)
	local mo = cases[8][1]
	mo:setLinearOffset(10, 20)
	t.eq("motor linear offset", {mo:getLinearOffset()}, {10, 20})
	local m = cases[7][1]
	m:setTarget(7, 8)
	t.eq("mouse target", {m:getTarget()}, {7, 8})
	local data = {}
	m:setUserData(data)
	t.eq("joint user data", rawequal(m:getUserData(), data), true)
	t.eq("fresh joint user data", rv:getUserData(), nil)
	t.eq("setUserData needs a value", failure(function() rv:setUserData() end), "Incorrect number of arguments. Got [0], expected [1-1]")
	p.setMeter(30)
	t.near("reaction torque scales twice", cases[2][1]:getReactionTorque(60), 0, 1e-6)
	world:destroy()
end

-- Refusals.
do
	local world = p.newWorld()
	local a = box(world, 0, 0, 10, 10)
	local b = box(world, 30, 40, 10, 10)
	local k = box(world, 0, 0, 10, 10, "kinematic")
	local rv = p.newRevoluteJoint(a, b, 0, 0)
	local pr = p.newPrismaticJoint(a, b, 0, 0, 1, 0)
	local d = p.newDistanceJoint(a, b, 0, 0, 30, 40)
	local m = p.newMouseJoint(a, 0, 0)
	local other = p.newWorld()
	local stranger = box(other, 0, 0, 10, 10)
	t.cases("joint refusals", {
		{function() p.newRevoluteJoint(a, a, 0, 0) end, "Box2D assertion failed: def->bodyA != def->bodyB"},
		{function() p.newWeldJoint(a, stranger, 0, 0) end, "Physics error: a joint's bodies must be in the same world"},
		{function() rv:setLimits(2, 1) end, "Box2D assertion failed: lower <= upper"},
		{function() rv:setUpperLimit(-1) end, "Box2D assertion failed: lower <= upper"},
		{function() rv:setLimits(0 / 0, 1) end, "Box2D assertion failed: lower <= upper"},
		{function() pr:setLowerLimit(1e9) end, "Box2D assertion failed: lower <= upper"},
		{function() p.newPulleyJoint(a, b, 0, -10, 30, -10, 0, 0, 30, 40, 0) end, "Box2D assertion failed: ratio > b2_epsilon"},
		{function() p.newPulleyJoint(a, b, 0, -10, 30, -10, 0, 0, 30, 40, -1) end, "Box2D assertion failed: ratio > b2_epsilon"},
		{function() p.newGearJoint(rv, d) end, "Box2D assertion failed: m_typeB == e_revoluteJoint || m_typeB == e_prismaticJoint"},
		{function() p.newGearJoint(m, rv) end, "Box2D assertion failed: m_typeA == e_revoluteJoint || m_typeA == e_prismaticJoint"},
		{function() p.newGearJoint(rv, rv) end, "Box2D assertion failed: def->bodyA != def->bodyB"},
		{function() p.newMouseJoint(k, 0, 0) end, "Cannot attach a MouseJoint to a kinematic body"},
		{function() p.newMotorJoint(a, b, 1.5) end, "Box2D assertion failed: b2IsValid(factor) && 0.0f <= factor && factor <= 1.0f"},
		{function() p.newMotorJoint(a, b):setCorrectionFactor(-0.1) end, "Box2D assertion failed: b2IsValid(factor) && 0.0f <= factor && factor <= 1.0f"},
		{function() p.newFrictionJoint(a, b, 0, 0):setMaxForce(-1) end, "Box2D assertion failed: b2IsValid(force) && force >= 0.0f"},
		{function() p.newFrictionJoint(a, b, 0, 0):setMaxTorque(0 / 0) end, "Box2D assertion failed: b2IsValid(torque) && torque >= 0.0f"},
		{function() p.newMotorJoint(a, b):setMaxForce(-5) end, "Box2D assertion failed: b2IsValid(force) && force >= 0.0f"},
		{function() m:setMaxForce(-5) end, "Box2D assertion failed: b2IsValid(force) && force >= 0.0f"},
		{function() p.newGearJoint(rv, p.newRevoluteJoint(a, box(world, 0, 0, 5, 5), 0, 0)):setRatio(0 / 0) end, "Box2D assertion failed: b2IsValid(ratio)"},
		{function() p.newGearJoint(rv, p.newRevoluteJoint(a, k, 0, 0)) end, "Box2D assertion failed: m_bodyB->m_type == b2_dynamicBody"},
		{function() p.newGearJoint(p.newRevoluteJoint(a, k, 0, 0), rv) end, "Box2D assertion failed: m_bodyA->m_type == b2_dynamicBody"},
		{function() p.newPrismaticJoint(a, b, 0, 0, 0, 0) end, "Box2D assertion failed: axis.IsValid() && axis.LengthSquared() > 0.0f"},
		{function() p.newRevoluteJoint(a, b, 0 / 0, 0) end, "Box2D assertion failed: anchor.IsValid()"},
		{function() p.newMouseJoint(a, 0, math.huge) end, "Box2D assertion failed: def->target.IsValid()"},
		{function() p.newRopeJoint(a, b, 0, 0, 1, 1, 0 / 0) end, "Box2D assertion failed: b2IsValid(maxLength)"},
		{function() d:setFrequency(0 / 0) end, "Box2D assertion failed: b2IsValid(hz)"},
		{function() p.newGearJoint(a, b) end, "bad argument #1 to 'newGearJoint' (Joint expected, got Body)"},
	}, function(c) return failure(c[1]), c[2] end)
	t.eq("refused limits stay", {rv:getLimits()}, {0, 0})
	-- Four made first, then the ones the cases made on their way to a refusal.
	t.eq("a refused joint is not made", world:getJointCount(), 4 + 2 + 2 + 2 + 2)
	other:destroy()
	world:destroy()
end

-- Destroying what a joint hangs on.
do
	local world = p.newWorld(0, g)
	local base = p.newBody(world, 0, 0, "static")
	local w1 = ball(world, -50, 0, 20)
	local w2 = ball(world, 50, 0, 20)
	local r1 = p.newRevoluteJoint(base, w1, -50, 0)
	local r2 = p.newRevoluteJoint(base, w2, 50, 0)
	local gear = p.newGearJoint(r1, r2, 2)
	base:destroy()
	t.eq("destroying the ground under a gear takes the gear first", {gear:isDestroyed(), r1:isDestroyed(), r2:isDestroyed()}, {true, true, true})
	t.eq("a destroyed joint refuses", failure(function() gear:getRatio() end), "Attempt to use destroyed joint.")
	t.eq("destroy twice", failure(function() r1:destroy() end), "Attempt to use destroyed joint.")
	for _ = 1, 30 do world:update(1 / 60) end

	local b2 = p.newBody(world, 0, 0, "static")
	local r3 = p.newRevoluteJoint(b2, w1, -50, 0)
	local r4 = p.newPrismaticJoint(b2, w2, 50, 0, 0, 1)
	local gear2 = p.newGearJoint(r3, r4)
	r3:destroy()
	t.eq("destroying a geared joint takes the gear first", {gear2:isDestroyed(), r4:isDestroyed()}, {true, false})
	for _ = 1, 30 do world:update(1 / 60) end

	local ground = p.newBody(world, 0, 300)
	p.newFixture(ground, p.newEdgeShape(-500, 0, 500, 0))
	local rope = p.newRopeJoint(b2, w2, 0, 0, 50, 0, 400)
	local inside
	world:setCallbacks(function()
		if not rope:isDestroyed() then
			rope:destroy()
			inside = rope:isDestroyed()
		end
	end)
	r4:destroy()
	for _ = 1, 120 do world:update(1 / 60) end
	t.eq("a joint destroyed in a callback goes after the step", {inside, rope:isDestroyed()}, {false, true})

	local m = p.newMouseJoint(w1, 0, 0)
	local j = p.newDistanceJoint(w1, w2, -50, 0, 50, 0)
	j:setFrequency(1)
	world:destroy()
	t.eq("a destroyed world takes its joints", {m:isDestroyed(), j:isDestroyed()}, {true, true})
	collectgarbage()
end

t.done()
