-- Ads as a game shows them, one frame at a time: start, cache, show, and the
-- outcome of each presentation. test.sh scripts the ads (each load and each
-- presentation's steps, in order), runs the game three times (ADS_RUN unset,
-- "underage", "old" for a system before the tracking prompt) and reads the log.
local t = require("testing")
local services = require("services")
local C = services.C

local heard = services.heard
local function status(id) return C.zadmob_get_request_status(id) end
local function idle() return C.zsim_wait_idle(5000) == 1 end
local function continue() t.eq("the waiting ads go on", C.zsim_fire('return {type = "ad_continue"}'), 1) end

-- A step that caches an ad and waits for it.
local function cached(kind)
	local asked = false
	return function()
		if not asked then C.zadmob_cache_video_ad(kind); asked = true end
		return C.zadmob_has_video_ad(kind)
	end
end

local run = os.getenv("ADS_RUN")
local steps
local ids = {}

if run == "underage" then
	steps = {
		function()
			C.zadmob_set_service_param("underage", "true")
			t.eq("set up", C.zadmob_init_service(), true)
			return idle()
		end,
		function()
			t.truthy("an under-age user's requests are tagged", heard("ads.requestConfiguration childDirected=1 underAgeOfConsent=1\n"))
			t.eq("and no tracking prompt", heard("tracking prompt"), false)
			C.zadmob_cache_video_ad("rewarded")
			t.eq("without a unit id nothing loads", heard("ads.load"), false)
			t.done()
		end,
	}
elseif run == "prompt" then
	-- Only the prompt: test.sh reads the answer it got from the log.
	steps = {
		function() C.zadmob_init_service(); return idle() end,
		function()
			t.truthy("the tracking prompt came first", heard("ui.present tracking prompt\nads.start\n"))
			t.done()
		end,
	}
elseif run == "old" then
	steps = {
		function() C.zadmob_init_service(); return idle() end,
		function()
			t.truthy("started", heard("ads.start\n"))
			t.eq("no tracking prompt before version 14", heard("tracking prompt"), false)
			t.done()
		end,
	}
else
	local a, b, c1, c2
	steps = {
		function()
			t.eq("nothing held before set-up", C.zadmob_has_video_ad("rewarded"), false)
			t.eq("no show before set-up", C.zadmob_create_request_show_video_ad("rewarded"), -1)
			C.zadmob_set_service_param("admob_unitid", "fake-unit-id-0000")
			-- Only exactly "true" means under age.
			C.zadmob_set_service_param("underage", "True")
			C.zadmob_cache_video_ad("rewarded")
			t.eq("set up", C.zadmob_init_service(), true)
			t.eq("still starting: no show", C.zadmob_create_request_show_video_ad("rewarded"), -1)
			C.zadmob_cache_video_ad("rewarded")
			return idle()
		end,
		function()
			t.eq("nothing was loaded before the start", heard("ads.load"), false)
			t.truthy("the tracking prompt came first", heard("ui.present tracking prompt\nads.start\n"))
			t.eq("no under-age tags", heard("requestConfiguration"), false)
			t.eq("set up again", C.zadmob_init_service(), true)
			t.eq("started: nothing held yet", C.zadmob_create_request_show_video_ad("rewarded"), -1)
			return true
		end,
		-- Watched to the end: the reward, then the close.
		cached("video"),
		function()
			t.truthy("the unit id reaches the client", heard("ads.load rewarded unit=<17 chars>\n"))
			t.eq("any type but interstitial is the rewarded ad", {C.zadmob_has_video_ad("rewarded"), C.zadmob_has_video_ad("interstitial")}, {true, false})
			ids.full = C.zadmob_create_request_show_video_ad("video")
			t.eq("shown: pending", status(ids.full), 1)
			t.eq("held while on screen", C.zadmob_has_video_ad("rewarded"), true)
			continue()
			return true
		end,
		function() return status(ids.full) ~= 1 end,
		function()
			t.eq("rewarded: done", status(ids.full), 0)
			return idle()
		end,
		function()
			t.eq("the close after the reward leaves it done", status(ids.full), 0)
			t.eq("closed: no longer held", C.zadmob_has_video_ad("rewarded"), false)
			return true
		end,
		-- Closed before the reward.
		cached("rewarded"),
		function() ids.early = C.zadmob_create_request_show_video_ad("rewarded"); return true end,
		function() return status(ids.early) ~= 1 end,
		function()
			t.eq("closed early: 9702", status(ids.early), 9702)
			return true
		end,
		-- The reward reported just after the close: the close waits for it.
		cached("rewarded"),
		function() ids.late = C.zadmob_create_request_show_video_ad("rewarded"); return true end,
		function()
			local s = status(ids.late)
			if s == 9702 then ids.sawEarlyClose = true end
			return s ~= 1
		end,
		function()
			t.eq("a reward just after the close counts, never reported as an early close",
				{status(ids.late), ids.sawEarlyClose}, {0, nil})
			return true
		end,
		-- A reward that arrives after its ad closed, while the next ad is on screen.
		cached("rewarded"),
		function() a = C.zadmob_create_request_show_video_ad("rewarded"); return true end,
		function() return status(a) ~= 1 end,
		function()
			t.eq("closed with no reward yet: 9702", status(a), 9702)
			return true
		end,
		cached("rewarded"),
		function()
			b = C.zadmob_create_request_show_video_ad("rewarded")
			continue()
			return idle()
		end,
		function()
			t.eq("the late reward counts for its own ad", status(a), 0)
			t.eq("and pays nothing to the ad on screen, closed early", status(b), 9702)
			return true
		end,
		-- The held ad shown twice: the client refuses the second.
		cached("rewarded"),
		function()
			c1 = C.zadmob_create_request_show_video_ad("rewarded")
			c2 = C.zadmob_create_request_show_video_ad("rewarded")
			t.eq("ids count on", c2, c1 + 1)
			return idle()
		end,
		function()
			t.eq("the second fails to present: 9501", {status(c1), status(c2)}, {1, 9501})
			t.eq("and the failed ad is forgotten", C.zadmob_has_video_ad("rewarded"), false)
			continue()
			return idle()
		end,
		function()
			t.eq("the first one's reward is its own", {status(c1), status(c2)}, {0, 9501})
			return true
		end,
		-- Interstitials.
		cached("interstitial"),
		function()
			t.eq("only the interstitial is held", C.zadmob_has_video_ad("rewarded"), false)
			ids.inter = C.zadmob_create_request_show_video_ad("interstitial")
			return true
		end,
		function() return not C.zadmob_has_video_ad("interstitial") end,
		function() return idle() end,
		function()
			t.truthy("it was shown and closed", heard("ui.present interstitial ad\nui.dismiss interstitial ad\n"))
			t.eq("a closed interstitial's request stays pending", status(ids.inter), 1)
			return true
		end,
		cached("interstitial"),
		function() ids.expired = C.zadmob_create_request_show_video_ad("interstitial"); return true end,
		function() return status(ids.expired) ~= 1 end,
		function()
			t.eq("an interstitial that fails to present: 9503", status(ids.expired), 9503)
			t.eq("the other interstitial's request is untouched", status(ids.inter), 1)
			t.eq("and the failed one is forgotten", C.zadmob_has_video_ad("interstitial"), false)
			-- The next rewarded load fails.
			C.zadmob_cache_video_ad("rewarded")
			return idle()
		end,
		function()
			t.eq("a failed load holds nothing", C.zadmob_has_video_ad("rewarded"), false)
			return true
		end,
		-- A failed load keeps the ad held before it.
		cached("interstitial"),
		function()
			C.zadmob_cache_video_ad("interstitial")
			return idle()
		end,
		function()
			t.eq("the older interstitial is still held", C.zadmob_has_video_ad("interstitial"), true)
			C.zadmob_delete_request(ids.inter)
			t.eq("deleted", status(ids.inter), -1)
			t.done()
		end,
	}
end

services.run(t, steps)
