-- Callbacks that change what they are handed: sensors switched on and off,
-- filters, masses, sleep, velocities, destruction, all in the middle of the
-- step's contacts and its sub-steps. Box2D must never see a state it aborts on.
local t = require("testing")
local p = dido.physics

-- A sensor switched off from inside a step: Box2D kept its touching contacts
-- without points, and its solver aborts on those.
for _, where in ipairs({"begin", "postSolve"}) do
	local world = p.newWorld(0, 300, false)
	local ground = p.newBody(world, 0, 100)
	p.newFixture(ground, p.newEdgeShape(-500, 0, 500, 0))
	local box = p.newBody(world, 0, 95, "dynamic")
	local fixture = p.newFixture(box, p.newRectangleShape(20, 20))
	fixture:setSensor(true)
	box:setGravityScale(0)
	local other = p.newBody(world, 100, 85, "dynamic")
	p.newFixture(other, p.newRectangleShape(20, 20))
	local seen
	local function off()
		fixture:setSensor(false)
		if seen == nil then seen = fixture:isSensor() end
	end
	if where == "begin" then world:setCallbacks(off) else world:setCallbacks(nil, nil, nil, off) end
	for _ = 1, 60 do world:update(1 / 60) end
	t.eq("a sensor switched off in " .. where, {seen, fixture:isSensor()}, {false, false})
	t.near("and the box is pushed out of the ground (" .. where .. ")", box:getY(), 90, 1)
	world:destroy()
end

-- Seeded sweeps of changes made from every kind of callback; these seeds met
-- Box2D's aborts (sensors switched on during sub-steps among them).
local function world()
	local w = p.newWorld(0, 300, false)
	local g = p.newBody(w, 0, 100)
	p.newFixture(g, p.newEdgeShape(-500, 0, 500, 0))
	local bs = {}
	for i = 1, 6 do
		local b = p.newBody(w, i * 18, 85 - (i % 2) * 20, "dynamic")
		p.newFixture(b, i % 2 == 0 and p.newCircleShape(10) or p.newRectangleShape(15, 15))
		bs[i] = b
	end
	return w, bs, g
end
local muts = {
 function(f) f:setFilterData(math.random(1,3), 65535, math.random(-2,2)) end,
 function(f) f:setSensor(not f:isSensor()) end,
 function(f) f:setMask(math.random(1,16)) end,
 function(f) f:setCategory(math.random(1,16)) end,
 function(f) f:setGroupIndex(math.random(-3,3)) end,
 function(f) f:setDensity(math.random()*3) end,
 function(f) f:getBody():setFixedRotation(not f:getBody():isFixedRotation()) end,
 function(f) f:getBody():setBullet(true) end,
 function(f) f:getBody():setAwake(false) end,
 function(f) f:getBody():setSleepingAllowed(true) end,
 function(f) f:getBody():setMass(math.random()*5) end,
 function(f) f:getBody():setInertia(math.random()*5000) end,
 function(f) f:getBody():setLinearVelocity(math.random(-500,500), math.random(-500,500)) end,
 function(f) f:getBody():setGravityScale(-1) end,
 function(f) f:getBody():applyLinearImpulse(1000, -1000) end,
 function(f) f:getBody():destroy() end,
 function(f) f:destroy() end,
 function(f) f:getBody():getWorld():destroy() end,
 function(f) for _, j in ipairs(f:getBody():getJointList()) do j:destroy() end end,
 function(f) local c = f:getBody():getContactList() for _, c in ipairs(c) do c:setEnabled(false) c:setFriction(0) c:resetRestitution() c:setTangentSpeed(100) end end,
 function(f) f:getBody():getWorld():getContactList() end,
 function(f) f:getBody():getWorld():setGravity(0, -300) end,
 function(f) f:getBody():getWorld():setSleepingAllowed(true) end,
 function(f) collectgarbage() end,
 function(f) f:setUserData(f:getBody():getWorld()) end,
 function(f) f:getBody():getWorld():setCallbacks() end,
 function(f) f:getBody():getWorld():setContactFilter() end,
}

for _, seed in ipairs({7, 9}) do
	math.randomseed(seed)
	local steps = 0
	for _ = 1, 40 do
		local w, bs, g = world()
		pcall(function()
			p.newRevoluteJoint(bs[1], bs[2], 20, 80)
			p.newDistanceJoint(bs[3], bs[4], 50, 80, 70, 80)
			local r = p.newRevoluteJoint(g, bs[5], 90, 80)
			local q = p.newPrismaticJoint(g, bs[6], 108, 80, 1, 0)
			p.newGearJoint(r, q, 1)
		end)
		local function cb(a, b)
			local f = math.random() < 0.5 and a or b
			pcall(muts[math.random(#muts)], f)
			if math.random() < 0.05 then error("x") end
		end
		w:setCallbacks(cb, cb, cb, cb)
		w:setContactFilter(function(a, b) cb(a, b); return math.random() < 0.8 end)
		for i = 1, 120 do
			if w:isDestroyed() then break end
			pcall(w.update, w, 1 / 60)
			steps = steps + 1
			if i % 10 == 0 and not w:isDestroyed() then
				pcall(w.queryBoundingBox, w, -200, -200, 200, 200, function(f) cb(f, f); return true end)
				pcall(w.rayCast, w, -200, 80, 200, 80, function(f) cb(f, f); return math.random() end)
			end
			if math.random() < 0.1 and not w:isDestroyed() then
				local b = p.newBody(w, math.random(0, 100), 0, "dynamic")
				p.newFixture(b, p.newCircleShape(8))
			end
		end
		if not w:isDestroyed() then pcall(w.destroy, w) end
		collectgarbage()
	end
	t.truthy("seed " .. seed .. " stepped through", steps > 100)
end

t.done()
