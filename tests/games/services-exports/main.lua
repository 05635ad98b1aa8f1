-- Every exported service function is a C symbol of the shipping executable
-- that ffi.C finds by name, and the test controls are not.
local t = require("testing")
local ffi = require("ffi")

local cdef = assert(io.open((assert(os.getenv("DIDO_SERVICES_CDEF"), "DIDO_SERVICES_CDEF unset"))))
local declarations = cdef:read("*a")
cdef:close()
ffi.cdef(declarations)

local names = {
	"zv_init_ios", "zv_get_current_locale", "zv_get_device_model", "zv_get_nsuserdefaults_data",
	"skw_request_review",
	"zdeeplink_initialize", "zdeeplink_shutdown", "zdeeplink_get_status", "zdeeplink_set_url_filter",
	"zdeeplink_get_deep_link", "zdeeplink_get_deep_link_epoch",
	"zhttps_init_service", "zhttps_delete_https_response", "zhttps_create_request_https",
	"zhttps_get_https_response_code", "zhttps_get_https_response_headers", "zhttps_get_https_response_data",
	"zcloud_initialize", "zcloud_shutdown", "zcloud_get_status", "zcloud_do_signin", "zcloud_do_signout",
	"zcloud_get_cached_file", "zcloud_create_request_push_slot", "zcloud_create_request_delete_file",
	"zcloud_create_request_sync_slots", "zcloud_get_last_sync",
	"gkw_initialize", "gkw_shutdown", "gkw_get_status", "gkw_ach_unlock", "gkw_ach_reset_all", "gkw_ach_get_cached",
	"gkw_create_request_ach_sync", "gkw_ach_show", "gkw_lb_submit_score", "gkw_lb_show_board",
	"zgump_set_service_param", "zgump_init_service", "zgump_get_consent_status",
	"zgump_create_request_sync_consent_status", "zgump_create_request_show_consent_form",
	"zgump_create_request_show_consent_options", "zgump_reset_consent_status",
	"zgump_add_consent_test_device", "zgump_add_consent_test_geography",
	-- the analytics family and remote configuration
	"zfb_initialize", "zfb_set_service_param", "zfb_cr_set_collection", "zfb_a_init_service",
	"zfb_a_log_analytics_event", "zfb_a_log_and_crash",
	"zfb_rc_init_service", "zfb_rc_create_request_sync_remote_config", "zfb_rc_get_remote_config_keys",
	"zfb_rc_get_remote_config_string",
	-- push messaging and dynamic links
	"zfb_m_init_service", "zfb_m_get_messaging_token", "zfb_dl_init_service", "zfb_dl_check_link", "zfb_dl_get_deep_link",
	-- ads
	"zadmob_set_service_param", "zadmob_init_service", "zadmob_cache_video_ad", "zadmob_has_video_ad",
	"zadmob_create_request_show_video_ad",
}
for _, prefix in ipairs({"gkw_", "zfb_", "zadmob_", "zgump_", "zhttps_", "zcloud_"}) do
	names[#names + 1] = prefix .. "get_request_status"
	names[#names + 1] = prefix .. "delete_request"
end

local function resolve(name)
	local ok, f = pcall(function() return ffi.C[name] end)
	return ok and type(f) == "cdata" and ffi.typeof(f) ~= nil
end

for _, name in ipairs(names) do
	t.truthy("ffi.C." .. name, resolve(name))
end

-- Whatever the declarations name must resolve too.
for name in declarations:gmatch("([%w_]+)%s*%b()%s*;") do
	t.truthy("declared " .. name, resolve(name))
end

ffi.cdef("int zsim_wait_idle(int timeout_ms); const char *zsim_journal(void);")
t.eq("no test control in the shipping executable", {resolve("zsim_wait_idle"), resolve("zsim_journal")}, {false, false})

t.done()
