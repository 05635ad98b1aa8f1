-- A URL opened in the app arrives as a dropped file until the deep-link
-- service takes over the application's delegate; from then on it does not.
local t = require("testing")
local services = require("services")
local C = services.C

local dropped = {}
function dido.filedropped(file)
	dropped[#dropped + 1] = file:getFilename()
end

local frames = 0
local stage = "before"
function dido.update()
	frames = frames + 1
	if stage == "before" and frames == 1 then
		C.zsim_fire('return {type = "open_url", url = "https://game.test/open?x=1"}')
		-- A NUL in a file URL's path would cut the path the game is handed.
		C.zsim_fire('return {type = "open_url", url = "file:///tmp/saves/slot1.txt%00/../../other.txt"}')
		C.zsim_fire('return {type = "open_url", url = "file:///tmp/some%20file.txt"}')
		C.zsim_wait_idle(5000)
	elseif stage == "before" and #dropped == 2 then
		t.eq("before initialising: opened URLs arrive as dropped files, a file URL as its path, none cut at a NUL",
			dropped, {"https://game.test/open?x=1", "/tmp/some file.txt"})
		t.eq("initialize", C.zdeeplink_initialize(), true)
		C.zsim_fire('return {type = "open_url", url = "https://game.test/after"}')
		C.zsim_wait_idle(5000)
		stage, frames = "after", 0
	elseif stage == "after" and frames == 100 then
		t.eq("after: no dropped file", #dropped, 2)
		t.done()
	elseif frames > 5000 then
		t.truthy("the dropped files arrived in time", false)
		t.done()
	end
end
