-- Every store the services keep in the app home writes once, from a fresh
-- home: test.sh checks that what they made there is their owner's alone.
local t = require("testing")
local services = require("services")
local C = services.C

local request
services.run(t, {
	function()
		t.eq("the cloud", C.zcloud_initialize(), true)
		C.zcloud_create_request_push_slot("slot", 0, "v", false)
		C.gkw_initialize()
		t.eq("analytics", C.zfb_a_init_service(), true)
		C.zfb_a_log_analytics_event("level_up", "level", "3")
		t.eq("messaging", C.zfb_m_init_service(), true)
		t.eq("https", C.zhttps_init_service(), true)
		-- Nothing listens there: the request fails once the trusted CAs are cached.
		request = C.zhttps_create_request_https(nil, "https://127.0.0.1:9/", "")
		return true
	end,
	function() return C.gkw_get_status() == 1 and C.zhttps_get_request_status(request) ~= 1 end,
	function()
		t.eq("unlocked", C.gkw_ach_unlock("a1"), true)
		t.eq("the work ends", C.zsim_wait_idle(5000), 1)
		C.zhttps_delete_request(request)
		t.done()
	end,
})
