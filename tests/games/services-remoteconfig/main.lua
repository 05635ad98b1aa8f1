-- Remote configuration as a game uses it, one frame at a time. test.sh runs it
-- twice over one app home with a scripted server. RC_RUN=first: a fetch before
-- set-up fails at once; with the debug switch, two fetches reach the server and
-- their values are read; a failed fetch keeps them. RC_RUN=second: the values
-- are still active, and without the switch a fetch is answered from the last one.
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
local C = services.C

local function keys()
	local p = C.zfb_rc_get_remote_config_keys()
	return p ~= nil and ffi.string(p) or nil
end
local function value(key)
	local p = C.zfb_rc_get_remote_config_string(key)
	return p ~= nil and ffi.string(p) or nil
end
-- How many times the text was logged so far.
local heard = services.times

local id
local function fetch()
	id = C.zfb_rc_create_request_sync_remote_config()
	t.eq("a fetch is under way", C.zfb_get_request_status(id), 1)
	return true
end
local function finished() return C.zfb_get_request_status(id) ~= 1 end
-- Activation may still run when the request is done: wait for it.
local function activated(status)
	t.eq("the fetch finished", C.zfb_get_request_status(id), status)
	C.zfb_delete_request(id)
	return C.zsim_wait_idle(5000) == 1
end

local runs = {
	first = {
		function()
			t.eq("before set-up both readers give NULL", {keys(), value("speed")}, {nil, nil})
			local early = C.zfb_rc_create_request_sync_remote_config()
			t.eq("a fetch before set-up fails at once", C.zfb_get_request_status(early), 9401)
			C.zfb_delete_request(early)
			C.zfb_set_service_param("firebase_rc_debug_on", "false")
			t.eq("set up", C.zfb_rc_init_service(), true)
			t.eq("the switch is on by its presence: no minimum interval",
				heard("rc.settings minimumFetchInterval=0\n"), 1)
			t.eq("nothing active yet", {keys(), value("speed")}, {"", ""})
			return fetch()
		end,
		finished,
		function() return activated(0) end,
		function()
			t.eq("the first fetch's values", {keys(), value("difficulty"), value("speed")},
				{"difficulty,speed,", "easy", "1.5"})
			return fetch()
		end,
		finished,
		function() return activated(0) end,
		function()
			t.eq("the second fetch's values", {keys(), value("difficulty"), value("speed"), value("bonus")},
				{"bonus,difficulty,speed,", "hard", "2", "on"})
			t.eq("a key the configuration lacks", value("missing"), "")
			t.eq("both fetches reached the server", {heard("rc.fetch network\n"), heard("rc.fetch cached\n")}, {2, 0})
			return fetch()
		end,
		finished,
		function() return activated(9401) end,
		function()
			t.eq("a failed fetch keeps what was active", {keys(), value("difficulty")}, {"bonus,difficulty,speed,", "hard"})
			t.done()
		end,
	},
	second = {
		function()
			t.eq("set up", C.zfb_rc_init_service(), true)
			t.eq("without the switch the default interval", heard("rc.settings minimumFetchInterval=43200\n"), 1)
			t.eq("the last run's values are still active", {keys(), value("bonus")}, {"bonus,difficulty,speed,", "on"})
			return fetch()
		end,
		finished,
		function() return activated(0) end,
		function()
			t.eq("answered from the last fetch, not the server", {heard("rc.fetch cached\n"), heard("rc.fetch network\n")}, {1, 0})
			t.eq("with the same values", value("difficulty"), "hard")
			t.done()
		end,
	},
}
local steps = assert(runs[os.getenv("RC_RUN")], "RC_RUN is first or second")

services.run(t, steps)
