-- User consent as a game asks for it: the status before and after set-up,
-- the update with and without test settings, the forms and their failures.
-- test.sh scripts a user outside the EEA whose later calls fail once each.
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
local C = services.C

local function settle(id)
	t.eq("the work ends", C.zsim_wait_idle(5000), 1)
	return C.zgump_get_request_status(id)
end
local function updated()
	local id = C.zgump_create_request_sync_consent_status()
	local status = settle(id)
	return status, ffi.string(C.zsim_journal()):match("consent%.update ([^\n]*)")
end

t.eq("the form while the status is unknown: -1", C.zgump_create_request_show_consent_form(), -1)
C.zgump_add_consent_test_geography("eea")
local status, update = updated()
t.eq("the first request takes id 1: the refused form made none", C.zgump_get_request_status(1), 0)
t.eq("test settings before set-up are ignored", {status, update}, {0, "debug=0 devices=[] geography=unset"})
t.eq("before set-up the status is -1, though the client knows it", C.zgump_get_consent_status(), -1)

C.zgump_set_service_param("gump_key", "SECRET-VALUE")
t.eq("set up", C.zgump_init_service(), true)
t.eq("set up again", C.zgump_init_service(), true)
t.eq("outside the EEA: not required", C.zgump_get_consent_status(), 1)

t.cases("test settings after set-up", {
	{name = "EEA region", geography = "eea", expected = "debug=1 devices=[] geography=eea", status = 2},
	{name = "another case: unset, still debug", geography = "EEA", expected = "debug=1 devices=[] geography=unset", status = 1},
	{name = "a test device", device = "tester-1", geography = "not_eea",
		expected = "debug=1 devices=[tester-1] geography=not_eea", status = 1},
	{name = "Latin-1 bytes read as text", device = "t\233st", geography = "disabled",
		expected = "debug=1 devices=[t\195\169st] geography=disabled", status = 1},
}, function(c)
	if c.device then C.zgump_add_consent_test_device(c.device) end
	C.zgump_add_consent_test_geography(c.geography)
	local s, u = updated()
	return {s, u, C.zgump_get_consent_status()}, {0, c.expected, c.status}
end)

C.zgump_add_consent_test_geography("eea")
updated()
t.eq("required in the EEA", C.zgump_get_consent_status(), 2)
local form = C.zgump_create_request_show_consent_form()
t.eq("the form is handled", settle(form), 0)
t.truthy("and was shown", ffi.string(C.zsim_journal()):find("ui.present consent form", 1, true))
t.eq("consent obtained", C.zgump_get_consent_status(), 3)
t.eq("privacy options", settle(C.zgump_create_request_show_consent_options()), 0)

-- The answers fail the next update, form and options once each.
t.cases("failures", {
	{name = "update", make = C.zgump_create_request_sync_consent_status, code = 9801},
	{name = "form", make = C.zgump_create_request_show_consent_form, code = 9802},
	{name = "options", make = C.zgump_create_request_show_consent_options, code = 9803},
}, function(c) return settle(c.make()), c.code end)

C.zgump_reset_consent_status()
t.eq("reset: unknown again", C.zgump_get_consent_status(), 0)
t.eq("and the form refuses", C.zgump_create_request_show_consent_form(), -1)
C.zgump_delete_request(form)
t.eq("deleted", C.zgump_get_request_status(form), -1)

-- A consent the device cannot keep is not reported as handled: a folder
-- stands where the consent file goes, so nothing can replace it.
C.zgump_add_consent_test_geography("eea")
updated()
t.eq("required again", C.zgump_get_consent_status(), 2)
ffi.cdef("int mkdir(const char *path, unsigned int mode);")
local file = os.getenv("DIDO_APP_HOME") .. "/Library/Preferences/consent.plist"
t.truthy("the consent file blocked", os.remove(file) and ffi.C.mkdir(file, 493) == 0)
t.eq("the form: failed", settle(C.zgump_create_request_show_consent_form()), 9802)
t.eq("consent still required", C.zgump_get_consent_status(), 2)

t.done()
