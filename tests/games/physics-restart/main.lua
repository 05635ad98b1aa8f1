-- The meter is one value for the whole process: a restarted game meets the
-- meter its previous run set, in a fresh physics module. A world left with
-- bodies, joints and callbacks when the game quits goes with its Lua state.
local t = require("testing")
local p = dido.physics

local boots = (tonumber((dido.filesystem.read("boots.txt"))) or 0) + 1
assert(dido.filesystem.write("boots.txt", tostring(boots)))

if boots == 1 then
	t.eq("meter at start", p.getMeter(), 30)
	p.setMeter(64)
	world = p.newWorld(0, 300)
	local ground = p.newBody(world, 0, 100)
	p.newFixture(ground, p.newEdgeShape(-100, 0, 100, 0))
	local ball = p.newBody(world, 0, 90, "dynamic")
	p.newFixture(ball, p.newCircleShape(10))
	p.newRevoluteJoint(ground, ball, 0, 90)
	local resting = p.newBody(world, 50, 90, "dynamic")
	p.newFixture(resting, p.newCircleShape(10))
	world:setCallbacks(nil, function() dido.filesystem.write("ended.txt", "yes") end)
	for _ = 1, 10 do world:update(1 / 60) end
	function dido.update()
		dido.event.quit()
	end
else
	t.eq("meter kept across the restart", p.getMeter(), 64)
	t.eq("no callback ran while the last game closed", dido.filesystem.exists("ended.txt"), false)
	local world = p.newWorld()
	t.eq("a body made at 64 sits at one meter", p.newBody(world, 64, 0):getX(), 64)
	p.setMeter(30)
	t.done()
end
