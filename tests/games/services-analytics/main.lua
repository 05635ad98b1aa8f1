-- Analytics as a game uses it, one frame at a time: the family's one set-up,
-- events landing as single lines of the events file, the crash-report switch.
-- test.sh gives a fake app configuration and reads the log.
local t = require("testing")
local services = require("services")
local C = services.C

local events = os.getenv("DIDO_APP_HOME") .. "/Library/Analytics/events.jsonl"
local function lines()
	local out = {}
	local f = io.open(events)
	if f then
		for line in f:lines() do out[#out + 1] = line end
		f:close()
	end
	return out
end
-- The last line without its time, which the test can't know.
local function last()
	local all = lines()
	return ((all[#all] or ""):gsub('^{"time":%d+%.%d%d%d,', "{"))
end

-- How many times the text was logged so far.
local heard = services.times

local steps = {
	function()
		t.eq("no events file before the first event", #lines(), 0)
		C.zfb_set_service_param("some_key", "some value")
		t.eq("set up", C.zfb_a_init_service(), true)
		t.eq("set up again, the family's own way", C.zfb_initialize(), true)
		t.eq("and again", C.zfb_a_init_service(), true)
		return C.zsim_wait_idle(5000) == 1
	end,
	function()
		t.eq("the app core configured once, its keys by name",
			heard("core.configure keys=api_key,app_id,project_id\n"), 1)
		t.eq("unsent crash reports asked for once", heard("crash.sendUnsentReports\n"), 1)
		C.zfb_a_log_analytics_event("level_up", "level", "3")
		return true
	end,
	function()
		t.eq("one event, one line", {#lines(), last()}, {1, '{"name":"level_up","params":{"level":"3"}}'})
		t.truthy("its time is now, in seconds since 2001",
			math.abs(tonumber(lines()[1]:match('^{"time":([%d.]+),')) - (os.time() - 978307200)) < 60)
		t.cases("events", {
			{name = "no key: no parameters, whatever the value", event = {"tutorial_done", nil, "ignored"},
				line = '{"name":"tutorial_done","params":{}}'},
			{name = "no value with a key: empty", event = {"shop_open", "tab", nil},
				line = '{"name":"shop_open","params":{"tab":""}}'},
			{name = "quotes, line ends and stray bytes stay on one line", event = {"chat", "text", 'say "hi"\\\r\n\1\255'},
				line = '{"name":"chat","params":{"text":"say \\"hi\\"\\\\\\r\\n\\u0001\\ufffd"}}'},
			{name = "UTF-8 kept", event = {"caf\195\169", "city", "K\195\182ln"},
				line = '{"name":"caf\195\169","params":{"city":"K\195\182ln"}}'},
		}, function(c)
			local before = #lines()
			C.zfb_a_log_analytics_event(c.event[1], c.event[2], c.event[3])
			return {#lines() - before, last()}, {1, c.line}
		end)
		local before = #lines()
		C.zfb_a_log_analytics_event(nil, "k", "v")
		C.zfb_a_log_analytics_event("", "k", "v")
		t.eq("an event without a name is not logged", #lines(), before)
		C.zfb_cr_set_collection(false)
		t.eq("the crash-report switch reaches the client", heard("crash.setCollectionEnabled 0\n"), 1)
		return C.zsim_wait_idle(5000) == 1
	end,
	function()
		t.eq("nothing was pending, nothing sent", heard("crash.sent 0\n"), 1)
		t.done()
	end,
}

services.run(t, steps)
