-- A cursor set when the game quits: the engine closes and boots again.
-- CURSOR_CASE picks what the game leaves behind; test.sh checks the exits.
local case = os.getenv("CURSOR_CASE")
local mouse = dido.mouse

local boots = (tonumber((dido.filesystem.read("boots.txt"))) or 0) + 1
assert(dido.filesystem.write("boots.txt", tostring(boots)))

local function imageCursor()
	return mouse.newCursor(dido.image.newImageData(16, 16), 0, 0)
end

function dido.load()
	if case == "image" then
		mouse.setCursor(imageCursor())
	elseif case == "system" then
		mouse.setCursor(mouse.getSystemCursor("hand"))
	elseif case == "cycles" then
		-- Every boot leaves a different cursor current, and one more only held.
		held = imageCursor()
		mouse.setCursor(boots % 2 == 1 and imageCursor() or mouse.getSystemCursor("crosshair"))
	elseif case == "kept" then
		-- A named channel keeps the cursor across the restart.
		local kept = dido.thread.getChannel("kept")
		if boots == 1 then
			local c = imageCursor()
			mouse.setCursor(c)
			kept:push(c)
		else
			local c = kept:pop()
			assert(c and c:getType() == "image", "the kept cursor")
			mouse.setCursor(c)
			assert(mouse.getCursor() == c, "the kept cursor is current")
		end
	else
		error("no such case: " .. tostring(case))
	end
	print(("%s boot %d set %s"):format(case, boots, mouse.getCursor():getType()))
	dido.event.quit()
end
