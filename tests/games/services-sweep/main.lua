-- Every exported service function called as a careless script might: null
-- pointers, empty and oversized texts, unknown and extreme ids. Each call
-- must return a defined result; none may crash the game.
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
local C = services.C

local big = ("x"):rep(1024 * 1024)
local texts = {nil, "", big, "\255\254 not utf-8", "a\nb\rc:d"}
local ids = {-2147483648, -1, 0, 1, 99999, 2147483647}

local function each(fn)
	local n = 0
	for i = 1, #texts + 1 do fn(texts[i]); n = n + 1 end -- texts[#texts + 1] is nil: the null pointer
	return n
end

local function returnsText(p) return p ~= nil and type(ffi.string(p)) == "string" end

t.ok("texts into the text functions", function()
	each(function(s)
		C.zdeeplink_set_url_filter(s)
		assert(returnsText(C.zcloud_get_cached_file(s)))
		C.zcloud_create_request_push_slot(s, 0, s, false)
		C.zcloud_create_request_delete_file(s)
		C.zcloud_create_request_sync_slots(s, s)
		C.gkw_ach_unlock(s)
		C.gkw_lb_submit_score(s, -1)
		C.gkw_lb_show_board(s)
		C.zgump_set_service_param(s, s)
		C.zgump_add_consent_test_device(s)
		C.zgump_add_consent_test_geography(s)
		C.zhttps_create_request_https(s, s, s)
	end)
end)
t.ok("set up, then texts again", function()
	C.zhttps_init_service(); C.zgump_init_service(); C.gkw_initialize(); C.zdeeplink_initialize(); C.zcloud_initialize()
	each(function(s)
		C.zgump_add_consent_test_device(s)
		C.zgump_add_consent_test_geography(s)
		C.zhttps_create_request_https(nil, s, s)
	end)
end)

t.ok("ids into every id function", function()
	for _, id in ipairs(ids) do
		for _, prefix in ipairs({"gkw_", "zfb_", "zadmob_", "zgump_", "zhttps_", "zcloud_"}) do
			local status = C[prefix .. "get_request_status"](id)
			assert(status == -1 or status >= 0, status)
			C[prefix .. "delete_request"](id)
		end
		assert(C.zhttps_get_https_response_code(id) == -1)
		assert(returnsText(C.zhttps_get_https_response_headers(id)))
		local len = ffi.new("size_t[1]", 7)
		assert(C.zhttps_get_https_response_data(id, len) ~= nil and len[0] == 7)
		C.zhttps_get_https_response_data(id, nil)
		C.zhttps_delete_https_response(id)
	end
end)

t.ok("buffers of every size, null included", function()
	for _, fn in ipairs({C.zv_get_current_locale, C.zv_get_device_model, C.zv_get_nsuserdefaults_data}) do
		assert(tonumber(fn(nil, 0)) == 0)
		assert(tonumber(fn(nil, 100)) == 0)
		for _, len in ipairs({0, 1, 2, 7, 4096}) do
			local buf = ffi.new("char[?]", len + 1)
			assert(tonumber(fn(buf, len)) <= len)
		end
	end
end)

t.ok("everything else, twice", function()
	for _ = 1, 2 do
		C.zv_init_ios(); C.skw_request_review()
		C.zdeeplink_get_status(); assert(returnsText(C.zdeeplink_get_deep_link())); C.zdeeplink_get_deep_link_epoch()
		C.zdeeplink_shutdown()
		C.gkw_get_status(); assert(returnsText(C.gkw_ach_get_cached())); C.gkw_create_request_ach_sync()
		C.gkw_ach_reset_all(); C.gkw_ach_show(); C.gkw_shutdown()
		C.zgump_get_consent_status(); C.zgump_create_request_sync_consent_status()
		C.zgump_create_request_show_consent_form(); C.zgump_create_request_show_consent_options()
		C.zgump_reset_consent_status()
		C.zcloud_get_status(); C.zcloud_get_last_sync(); C.zcloud_do_signin(); C.zcloud_do_signout(); C.zcloud_shutdown()
	end
end)

-- The analytics family and remote configuration, before and after set-up.
-- zfb_a_log_and_crash ends the process by design: services-crash runs it in a child.
t.ok("analytics family and remote configuration", function()
	each(function(s)
		assert(C.zfb_rc_get_remote_config_string(s) == nil)
		C.zfb_set_service_param(s, s)
		C.zfb_a_log_analytics_event(s, s, s)
		C.zfb_a_log_analytics_event(s, nil, s)
	end)
	assert(C.zfb_rc_get_remote_config_keys() == nil)
	assert(C.zfb_get_request_status(C.zfb_rc_create_request_sync_remote_config()) == 9401)
	for _ = 1, 2 do
		assert(C.zfb_initialize() and C.zfb_a_init_service() and C.zfb_rc_init_service())
		C.zfb_cr_set_collection(true)
		C.zfb_cr_set_collection(false)
	end
	each(function(s)
		assert(returnsText(C.zfb_rc_get_remote_config_string(s)))
		C.zfb_set_service_param(s, s)
		C.zfb_a_log_analytics_event(s, s, nil)
	end)
	assert(returnsText(C.zfb_rc_get_remote_config_keys()))
	assert(C.zfb_rc_create_request_sync_remote_config() > 0)
end)

-- Ads: every kind of text, before the client starts and after.
t.ok("ads: texts, before and after the start", function()
	each(function(s)
		C.zadmob_set_service_param(s, s)
		C.zadmob_cache_video_ad(s)
		assert(C.zadmob_has_video_ad(s) == false)
		assert(C.zadmob_create_request_show_video_ad(s) == -1)
	end)
	C.zadmob_init_service()
	assert(C.zsim_wait_idle(5000) == 1)
	C.zadmob_set_service_param("admob_unitid", "fake-unit-id-0000")
	each(function(s)
		C.zadmob_cache_video_ad(s)
		assert(C.zsim_wait_idle(5000) == 1)
		local id = C.zadmob_create_request_show_video_ad(s)
		assert(id == -1 or id > 0, id)
		C.zadmob_has_video_ad(s)
		C.zadmob_init_service()
	end)
end)

-- Push messaging and dynamic links: texts into the link check, before and after set-up.
t.ok("messaging and dynamic links", function()
	local function token() local p = C.zfb_m_get_messaging_token(); return p == nil or returnsText(p) end
	assert(token() and returnsText(C.zfb_dl_get_deep_link()))
	each(function(s)
		assert(C.zfb_dl_check_link(s) == false)
		assert(returnsText(C.zfb_dl_get_deep_link()))
	end)
	for _ = 1, 2 do
		assert(C.zfb_m_init_service() and C.zfb_dl_init_service())
	end
	each(function(s)
		assert(C.zfb_dl_check_link(s) == false)
		assert(token())
	end)
	assert(C.zfb_dl_check_link("fakegame://open?link=https%3A%2F%2Fgame.test%2F" .. ("x"):rep(100000)))
	assert(#ffi.string(C.zfb_dl_get_deep_link()) == 18 + 100000)
end)

t.eq("all the work ends", C.zsim_wait_idle(10000), 1)
t.done()
