-- Game Center as a game uses it, one frame at a time: sign in, unlock, sync
-- the achievement list, report a score, show the screens. test.sh scripts the
-- player (a sign-in screen first, a rejected id, one failed sync) and reads the log.
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
local C = services.C

local function cached() return ffi.string(C.gkw_ach_get_cached()) end
local heard = services.heard

local failed, sync

-- Each step runs in its own frame once the one before it is satisfied.
local steps
if os.getenv("GAMECENTER_RUN") == "unwritable" then
	-- The game service cannot keep the player's data (test.sh reads the log):
	-- what it could not keep is not reported as kept.
	steps = {
		function() C.gkw_initialize(); return true end,
		function() return C.gkw_get_status() == 1 end,
		function()
			C.gkw_ach_unlock("a1")
			C.gkw_lb_submit_score("board.high", 5)
			t.eq("reported", C.zsim_wait_idle(5000), 1)
			sync = C.gkw_create_request_ach_sync()
			return true
		end,
		function() return C.gkw_get_request_status(sync) ~= 1 end,
		function()
			t.eq("the unlock not kept, and not listed", {C.gkw_get_request_status(sync), cached()}, {0, ""})
			t.done()
		end,
	}
	return services.run(t, steps)
end

steps = {
	function()
		t.eq("nothing cached before a sync", cached(), "")
		t.eq("not signed in yet", C.gkw_get_status(), 0)
		t.eq("initialize returns at once", C.gkw_initialize(), true)
		t.eq("and has not signed in", C.gkw_get_status(), 0)
		return true
	end,
	function()
		-- The player is shown the sign-in screen, then signed in.
		return C.gkw_get_status() == 1
	end,
	function()
		t.truthy("the sign-in screen was presented", heard("ui.present signin\n"))
		t.eq("unlock a1", C.gkw_ach_unlock("a1"), true)
		t.eq("unlock b2", C.gkw_ach_unlock("b2"), true)
		t.eq("a rejected id still answers true", C.gkw_ach_unlock("bad"), true)
		t.truthy("unlocks report 100 percent, no banner", heard("gamekit.reportAchievement id=a1 percent=100 banner=0\n"))
		t.eq("the rejected id never reached the game service", heard("id=bad"), false)
		return C.zsim_wait_idle(5000) == 1
	end,
	function()
		-- The first sync is scripted to fail.
		failed = C.gkw_create_request_ach_sync()
		t.eq("pending: nothing cached", {C.gkw_get_request_status(failed), cached()}, {1, ""})
		return true
	end,
	function() return C.gkw_get_request_status(failed) ~= 1 end,
	function()
		t.eq("a failed sync: 9101, nothing cached", {C.gkw_get_request_status(failed), cached()}, {9101, ""})
		sync = C.gkw_create_request_ach_sync()
		t.eq("ids count on", sync, failed + 1)
		return true
	end,
	function() return C.gkw_get_request_status(sync) ~= 1 end,
	function()
		t.eq("synced: done, each id followed by a comma", {C.gkw_get_request_status(sync), cached()}, {0, "a1,b2,"})
		C.gkw_delete_request(sync)
		t.eq("deleted", C.gkw_get_request_status(sync), -1)
		C.gkw_lb_submit_score("board.high", 1234)
		t.truthy("score reported as 64 bits, context 0", heard("gamekit.reportScore board=board.high value=1234 context=0\n"))
		C.gkw_lb_show_board("")
		t.truthy("an empty board still shows the screen", heard("ui.present GameCenter viewState=0 timeScope=0 leaderboard=\n"))
		C.zsim_fire('return {type = "gamecenter_done"}')
		return C.zsim_wait_idle(5000) == 1
	end,
	function()
		t.truthy("closing it dismisses it", heard("ui.dismiss GameCenter\n"))
		C.gkw_ach_show()
		t.truthy("achievements screen", heard("ui.present GameCenter viewState=1 "))
		t.eq("reset", C.gkw_ach_reset_all(), true)
		C.zsim_wait_idle(5000)
		sync = C.gkw_create_request_ach_sync()
		return true
	end,
	function() return C.gkw_get_request_status(sync) ~= 1 end,
	function()
		t.eq("after a reset the player has none", cached(), "")
		C.gkw_shutdown()
		t.done()
	end,
}

services.run(t, steps)
