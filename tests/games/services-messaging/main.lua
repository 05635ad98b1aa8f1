-- Push messaging and dynamic links as a game uses them, one frame at a time:
-- links resolved and kept, the messaging set-up, the token after its delay,
-- notifications while the game runs, token changes. test.sh scripts the
-- device and runs the game three times (MESSAGING_RUN unset, "old" for a
-- system before the notification centre, "refused" for a failed registration).
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
local C = services.C

local heard = services.heard
-- The lines heard in this order (other lines may come between).
local function heardInOrder(lines)
	local journal = services.journal()
	local at = 1
	for _, line in ipairs(lines) do
		local _, stop = journal:find(line .. "\n", at, true)
		if not stop then return false end
		at = stop + 1
	end
	return true
end
local setUp = {"messaging.autoInitEnabled=1", "messaging.delegate", "notifications.delegate",
	"notifications.requestAuthorization options=7", "app.registerForRemoteNotifications"}
local function token()
	local p = C.zfb_m_get_messaging_token()
	return p ~= nil and ffi.string(p) or nil
end
local function link() return ffi.string(C.zfb_dl_get_deep_link()) end
local function idle() return C.zsim_wait_idle(5000) == 1 end
local function fire(event) t.eq("sent: " .. event, C.zsim_fire(event), 1) end

local run = os.getenv("MESSAGING_RUN")
local steps
local started

if run == "old" then
	steps = {
		function() C.zfb_m_init_service(); return token() ~= "" end,
		function()
			t.truthy("notification settings the old way", heardInOrder({"app.registerUserNotificationSettings types=7", "app.registerForRemoteNotifications"}))
			t.eq("no notification centre", heard("notifications."), false)
			t.truthy("a token made for this install", token():match("^%x+$") and #token() == 64)
			t.done()
		end,
	}
elseif run == "refused" then
	steps = {
		function() C.zfb_m_init_service(); return idle() end,
		function()
			t.eq("a failed registration brings no token", token(), "")
			t.done()
		end,
	}
else
	steps = {
		function()
			t.eq("no token before one arrives", token(), "")
			t.eq("no link yet", link(), "")
			t.eq("set up links", C.zfb_dl_init_service(), true)
			t.eq("a link carried in the URL", C.zfb_dl_check_link("fakegame://open?link=https%3A%2F%2Fgame.test%2Flevel%2F3"), true)
			t.eq("is kept", link(), "https://game.test/level/3")
			local kept = link()
			t.cases("links", {
				{name = "a link the client knows", url = "fakegame://promo", ok = true, link = "https://game.test/promo/7"},
				{name = "a link without a target", url = "fakegame://dead", ok = false},
				{name = "a URL that is no link", url = "fakegame://open?x=1", ok = false},
				{name = "a web URL is no custom-scheme link", url = "https://game.test/?link=https%3A%2F%2Fother.test%2F", ok = false},
				{name = "a link whose target is no web URL", url = "fakegame://open?link=javascript%3Aalert(1)", ok = false},
				{name = "text that is no URL", url = "not a url", ok = false},
				{name = "empty text", url = "", ok = false},
				{name = "a broken escape", url = "fakegame://open?link=%zz", ok = false},
				{name = "bytes that are no URL", url = "fakegame://open?link=\255", ok = false},
				{name = "a target holding a NUL (the game would read it cut)",
					url = "fakegame://open?link=https%3A%2F%2Fgame.test%2Fa%00.evil.test%2F", ok = false},
				{name = "a target holding a line break", url = "fakegame://open?link=https%3A%2F%2Fgame.test%2Fa%0D%0Ab", ok = false},
				{name = "a target holding a blank", url = "fakegame://open?link=https%3A%2F%2Fgame.test%2Fa%20b", ok = false},
			}, function(c)
				local ok = C.zfb_dl_check_link(c.url)
				kept = c.link or kept
				return {ok, link()}, {c.ok, kept}
			end)

			started = dido.timer.getTime()
			t.eq("set up messaging", C.zfb_m_init_service(), true)
			t.eq("the token is not there at once", token(), "")
			return true
		end,
		function() return token() ~= "" end,
		function()
			t.eq("the token", token(), "fake-token-0123456789abcdef")
			t.truthy("after its delay", dido.timer.getTime() - started >= 0.045)
			t.truthy("the set-up", heardInOrder(setUp))
			t.truthy("the user is asked for permission", heard("ui.present notification permission\n"))
			services.forget()
			t.eq("set up again", C.zfb_m_init_service(), true)
			return idle()
		end,
		function()
			t.truthy("the set-up is done again", heardInOrder(setUp))
			t.eq("the user is not asked twice", heard("ui.present notification permission"), false)
			fire('return {type = "notification", payload = {title = "Hello"}}')
			fire('return {type = "notification_response", payload = {["gcm.message_id"] = "fake-msg-1"}}')
			fire('return {type = "remote_notification", payload = {}, fetch = true}')
			fire('return {type = "remote_notification", payload = {}}')
			return idle()
		end,
		function()
			t.cases("notifications", {
				{name = "shown while the game runs, badge and alert", line = "notifications.willPresent options=5\n"},
				{name = "a tap is completed", line = "notifications.response completed\n"},
				{name = "a background fetch has new data", line = "app.backgroundFetch result=0\n"},
				{name = "a plain remote notification", line = "app.remoteNotification delivered\n"},
			}, function(c) return heard(c.line), true end)
			fire('return {type = "messaging_token", token = false}')
			return idle()
		end,
		function()
			t.eq("a report without a token: NULL", token(), nil)
			fire('return {type = "messaging_token", token = "fake-token-second"}')
			return idle()
		end,
		function()
			t.eq("a new token replaces it", token(), "fake-token-second")
			t.eq("the last link is still kept", link(), "https://game.test/promo/7")
			t.done()
		end,
	}
end

services.run(t, steps)
