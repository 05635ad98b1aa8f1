-- Work the answers put off for ages stays put off: a fetch stays under way
-- and scheduled links do not arrive, where the delay once wrapped to "now".
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
ffi.cdef("int usleep(unsigned int usec);")
local C = services.C

t.eq("deep links set up", C.zdeeplink_initialize(), true)
C.zdeeplink_set_url_filter("")
t.eq("remote configuration set up", C.zfb_rc_init_service(), true)
local id = C.zfb_rc_create_request_sync_remote_config()
t.truthy("a fetch made", id > 0)

-- Long enough for work due "now" to have run many times over.
for _ = 1, 50 do C.usleep(10000) end
t.eq("the fetch is still under way", C.zfb_get_request_status(id), 1)
t.eq("no scheduled link has arrived", {ffi.string(C.zdeeplink_get_deep_link()), C.zdeeplink_get_deep_link_epoch()}, {"", 0})

-- The queues still run what is due.
C.zsim_fire('return {type = "user_activity", url = "https://game.test/now"}')
for _ = 1, 100 do
	if ffi.string(C.zdeeplink_get_deep_link()) == "https://game.test/now" then break end
	C.usleep(10000)
end
t.eq("a link fired now arrives", ffi.string(C.zdeeplink_get_deep_link()), "https://game.test/now")

t.done()
