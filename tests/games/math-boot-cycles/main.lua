-- The module's generator is one object for the whole process. The boot reseeds
-- it with the time on every start, but its cached normal partner, which a seed
-- does not touch, shows that the restarted game meets the same generator.
local t = require("testing")
local m = dido.math

local boots = (tonumber((dido.filesystem.read("boots.txt"))) or 0) + 1
assert(dido.filesystem.write("boots.txt", tostring(boots)))

if boots == 1 then
	m.setRandomSeed(77)
	m.randomNormal()
	local replay = m.newRandomGenerator(77)
	replay:randomNormal()
	assert(dido.filesystem.write("partner.txt", ("%.17g"):format(replay:randomNormal())))
	function dido.update()
		dido.event.quit()
	end
else
	local low, high = m.getRandomSeed()
	t.truthy("reseeded from the clock", high == 0 and math.abs(low - os.time()) < 60)
	t.eq("cached partner kept across the restart", ("%.17g"):format(m.randomNormal()), dido.filesystem.read("partner.txt"))
	t.done()
end
