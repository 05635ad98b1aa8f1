-- An error in dido.load prints its traceback and the engine boots again.
local boots = (tonumber((dido.filesystem.read("boots.txt"))) or 0) + 1
assert(dido.filesystem.write("boots.txt", tostring(boots)))

function dido.load()
	if boots == 1 then
		error("boom in load")
	end
	print("booted again")
	os.exit(0, true)
end
