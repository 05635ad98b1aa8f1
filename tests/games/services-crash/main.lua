-- A forced crash and the run after it, one frame at a time. test.sh runs the
-- game twice: CRASH_RUN=crash logs a line and crashes from inside a pcall,
-- which must not catch it; CRASH_RUN=after sets up and sends the report the
-- crash left.
local t = require("testing")
local services = require("services")
local C = services.C

local heard = services.heard

local runs = {
	crash = {
		function()
			t.eq("set up", C.zfb_a_init_service(), true)
			C.zfb_a_log_analytics_event("before_crash", nil, nil)
			return C.zsim_wait_idle(5000) == 1
		end,
		function()
			local ok, err = pcall(C.zfb_a_log_and_crash, "boom: level 3")
			-- Reached only if the crash came back into the script.
			print("zfb_a_log_and_crash returned", ok, err)
			t.truthy("the crash ends the process", false)
			t.done()
		end,
	},
	after = {
		function()
			t.eq("set up", C.zfb_a_init_service(), true)
			return C.zsim_wait_idle(5000) == 1
		end,
		function()
			t.truthy("set-up sent the report the crash left", heard("crash.sent 1\n"))
			t.done()
		end,
	},
}
local steps = assert(runs[os.getenv("CRASH_RUN")], "CRASH_RUN is crash or after")

services.run(t, steps)
