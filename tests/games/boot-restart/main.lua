-- A quit restarts the game from a fresh state; dido.quit returning true vetoes it.
local t = require("testing")

local boots = tonumber((dido.filesystem.read("boots.txt"))) or 0
boots = boots + 1
assert(dido.filesystem.write("boots.txt", tostring(boots)))

if boots == 1 then
	-- A global left by the first boot must not survive into the second.
	leftover = true
	local vetoed = 0
	function dido.quit()
		vetoed = vetoed + 1
		if vetoed == 1 then
			return true
		end
		return false
	end
	local frames = 0
	function dido.update(dt)
		frames = frames + 1
		if frames == 1 then
			dido.event.quit("first")
		elseif frames == 3 then
			assert(vetoed == 1, "the vetoed quit kept the game running")
			dido.event.quit("second")
		elseif frames > 100 then
			print("quit did not end the cycle")
			os.exit(1, true)
		end
	end
else
	t.eq("second boot", boots, 2)
	t.eq("fresh state", rawget(_G, "leftover"), nil)
	t.done()
end
