-- Saves in dido.quit, the way SAVE_WITH says: one dido.filesystem.write, or a
-- File written chunk by chunk. "saving" is printed once the save is under way.
local fs = dido.filesystem
local with = os.getenv("SAVE_WITH")
local chunk = ("N"):rep(64 * 1024)
local chunks = 512

local function say(text)
	print(text)
	io.stdout:flush()
end

-- Any write sets the save folder up.
assert(fs.write("booted.txt", "yes"))
say("booted")

function dido.quit()
	if with == "write" then
		local save = chunk:rep(chunks)
		say("saving")
		assert(fs.write("save.dat", save))
	elseif with == "file" then
		local f = assert(fs.newFile("save.dat", "w"))
		for i = 1, chunks do
			assert(f:write(chunk))
			if i == 1 then
				say("saving")
			end
			-- A save that takes a while, as on a slow device.
			dido.timer.sleep(0.001)
		end
		assert(f:close())
	end
	say("saved")
end
