-- dido.physics and every physics object called with careless arguments: in a
-- live world, inside its callbacks (the world locked), and after the objects
-- are destroyed, a world among them destroyed inside its own callback. A call
-- may return or raise a Lua error; it may not crash, hang or trip the
-- sanitizers.
local t = require("testing")
local sweep = require("sweep")
local p = dido.physics

-- A world with a body of every kind, a fixture of every shape, a joint of
-- every type, and bodies that touch. Returns the world and its objects by name.
local function scene()
	local o = {}
	o.World = p.newWorld(0, 300, true)
	local world = o.World
	o.ground = p.newBody(world, 0, 100, "static")
	o.kinematic = p.newBody(world, 200, 0, "kinematic")
	local a = p.newBody(world, 0, 80, "dynamic")
	local b = p.newBody(world, 30, 80, "dynamic")
	local c = p.newBody(world, 60, 80, "dynamic")
	local d = p.newBody(world, 90, 80, "dynamic")
	o.Body = a
	-- Free of the joints, to fall onto the ground.
	o.ball = p.newBody(world, -100, 80, "dynamic")
	p.newFixture(o.ball, p.newCircleShape(5))
	o.CircleShape = p.newCircleShape(10)
	o.PolygonShape = p.newPolygonShape(0, 0, 10, 0, 10, 10, 0, 10)
	o.rectangle = p.newRectangleShape(0, 0, 10, 10, 0.3)
	o.EdgeShape = p.newEdgeShape(-500, 0, 500, 0)
	o.ChainShape = p.newChainShape(false, -500, -10, 0, 0, 500, -10)
	o.loop = p.newChainShape(true, 0, 0, 10, 0, 10, 10)
	o.Fixture = p.newFixture(a, o.CircleShape)
	p.newFixture(b, o.PolygonShape)
	p.newFixture(c, o.rectangle)
	p.newFixture(d, o.CircleShape, 2)
	p.newFixture(o.ground, o.EdgeShape)
	p.newFixture(o.ground, o.ChainShape)
	p.newFixture(o.kinematic, o.loop)
	o.DistanceJoint = p.newDistanceJoint(a, b, 0, 80, 30, 80)
	o.MouseJoint = p.newMouseJoint(c, 60, 80)
	o.RevoluteJoint = p.newRevoluteJoint(a, c, 30, 80)
	o.PrismaticJoint = p.newPrismaticJoint(b, d, 60, 80, 1, 0)
	o.PulleyJoint = p.newPulleyJoint(a, d, 0, 0, 90, 0, 0, 80, 90, 80, 2)
	o.GearJoint = p.newGearJoint(o.RevoluteJoint, o.PrismaticJoint, 1)
	o.FrictionJoint = p.newFrictionJoint(a, d, 0, 80)
	o.WeldJoint = p.newWeldJoint(b, c, 45, 80)
	o.WheelJoint = p.newWheelJoint(c, d, 75, 80, 0, 1)
	o.RopeJoint = p.newRopeJoint(a, d, 0, 80, 90, 80, 100)
	o.MotorJoint = p.newMotorJoint(b, d)
	-- A contact lives only while the world hands it over; one is kept from
	-- the first step to be swept stale.
	world:setCallbacks(function(_, _, contact) o.Contact = o.Contact or contact end)
	for _ = 1, 30 do world:update(1 / 60) end
	world:setCallbacks()
	return o
end

local function values(o)
	-- The words the module takes, and the objects.
	local list = {"static", "dynamic", "kinematic"}
	for _, v in pairs(o) do list[#list + 1] = v end
	return list
end

-- The module's functions, with a world of samples to make things in.
local made = scene()
t.truthy("a contact was kept", made.Contact ~= nil)
t.ok("the module's functions", function() sweep.module("physics", p, nil, values(made)) end)
t.ok("the world made things careless and still steps", function() made.World:update(1 / 60) end)

-- Every object's methods in a fresh world, the world's own last (update
-- would step it with careless lengths and flags).
local o = scene()
local extra = values(o)
local names = {}
for name in pairs(o) do names[#names + 1] = name end
table.sort(names)
local keep = {__gc = true, destroy = true}
for _, name in ipairs(names) do
	if name ~= "World" then
		t.ok("methods of " .. name, function() sweep.methods(name, o[name], keep, extra) end)
	end
end
t.ok("methods of World", function() sweep.methods("World", o.World, keep, extra) end)

-- Inside the callbacks, the world locked: each kind of object once.
do
	local w = scene()
	local swept = {}
	local install
	local function inside(kind)
		return function(fixtureA, fixtureB, contact)
			if swept[kind] then return true end
			swept[kind] = true
			local all = values(w)
			all[#all + 1] = contact
			for _, object in ipairs({w.Body, fixtureA, fixtureB, contact, w.RevoluteJoint, w.CircleShape}) do
				sweep.methods(kind, object, keep, all)
			end
			-- The world's methods but update, which refuses to step again
			-- from here; setCallbacks replaces the running callback.
			sweep.methods(kind, w.World, {__gc = true, destroy = true, update = true}, all)
			install()
			return true
		end
	end
	function install()
		w.World:setCallbacks(inside("beginContact"), inside("endContact"), inside("preSolve"), inside("postSolve"))
		w.World:setContactFilter(inside("filter"))
	end
	install()
	-- Each step a new box lying in a new floor, far from the others: the
	-- careless calls before cannot keep its contact from beginning.
	t.ok("careless calls from the callbacks", function()
		for i = 1, 10 do
			local floor = p.newBody(w.World, 1000 * i, 0, "static")
			p.newFixture(floor, p.newRectangleShape(100, 10))
			p.newFixture(p.newBody(w.World, 1000 * i, -8, "dynamic"), p.newRectangleShape(10, 10))
			w.World:update(1 / 60)
		end
	end)
	t.ok("careless calls from a query", function()
		w.World:queryBoundingBox(-1000, -1000, 1000, 1000, inside("query"))
		w.World:rayCast(-1000, 90, 1000, 90, function(fixture) inside("ray")(fixture, fixture); return 1 end)
	end)
	t.eq("every callback swept", {swept.beginContact, swept.preSolve, swept.postSolve, swept.filter, swept.query, swept.ray},
		{true, true, true, true, true, true})
end

-- destroy swept on throw-away objects, then their methods swept destroyed:
-- fixtures first, joints, bodies, then the world.
do
	local d = scene()
	local all = values(d)
	local order = {"Fixture", "GearJoint", "DistanceJoint", "MouseJoint", "RevoluteJoint", "PrismaticJoint", "PulleyJoint",
		"FrictionJoint", "WeldJoint", "WheelJoint", "RopeJoint", "MotorJoint", "Body", "ball", "ground", "kinematic", "World"}
	for _, name in ipairs(order) do
		t.ok("destroy " .. name, function() sweep.fn(name .. ":destroy", function(...) return d[name]:destroy(...) end, all) end)
		t.truthy(name .. " is destroyed", d[name]:isDestroyed())
	end
	t.ok("methods of destroyed objects", function()
		for _, name in ipairs(order) do sweep.methods(name, d[name], {__gc = true}, all) end
		sweep.methods("stale Contact", d.Contact, {__gc = true}, all)
		-- Shapes outlive their world.
		for _, name in ipairs({"CircleShape", "PolygonShape", "EdgeShape", "ChainShape"}) do
			sweep.methods(name, d[name], {__gc = true}, all)
		end
	end)
	t.ok("the module's functions with destroyed objects", function() sweep.module("physics", p, nil, all) end)
end

-- A world destroyed from inside its own callback, then everything in it swept.
do
	local w = scene()
	local all = values(w)
	local gone = false
	w.World:setCallbacks(function(_, _, contact)
		if not gone then
			gone = true
			w.World:destroy()
			all[#all + 1] = contact
			for _, object in ipairs(all) do sweep.methods("inside", object, {__gc = true}, all) end
		end
	end)
	t.ok("the world destroyed inside its callback", function()
		for _ = 1, 30 do
			if w.World:isDestroyed() then break end
			w.World:update(1 / 60)
		end
	end)
	t.truthy("destroyed in the callback", gone and w.World:isDestroyed())
	t.ok("then swept", function()
		for _, object in ipairs(all) do sweep.methods("after", object, {__gc = true}, all) end
	end)
end

-- Collected by hand last, then the methods of what is left.
t.ok("collected objects", function()
	for _, object in ipairs(extra) do sweep.collected("collected", object) end
end)

t.eq("no C++ exception got past the bindings", sweep.faults, {})
print(("%d careless calls"):format(sweep.calls))
t.done()
