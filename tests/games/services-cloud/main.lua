-- Save slots in the cloud store as a game keeps them: initialise, push,
-- refresh, read, and the store changing elsewhere. test.sh picks the device
-- (MODE) and checks the store file and the log.
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
local C = services.C

local function done(id)
	t.eq("the work ends", C.zsim_wait_idle(5000), 1)
	return C.zcloud_get_request_status(id)
end
local function cached(key) return ffi.string(C.zcloud_get_cached_file(key)) end
local function fire(event) return C.zsim_fire("return " .. event) end

local mode = os.getenv("MODE")
if mode ~= "healthy" then
	-- No account, or an account without a store.
	t.eq("initialise fails", C.zcloud_initialize(), false)
	t.eq("not available", C.zcloud_get_status(), false)
	t.eq("no last sync", C.zcloud_get_last_sync(), 0)
	if mode == "nostore" then
		t.cases("requests without a store", {
			{name = "push", make = function() return C.zcloud_create_request_push_slot("s", 0, "v", false) end},
			{name = "delete", make = function() return C.zcloud_create_request_delete_file("s") end},
			{name = "sync", make = function() return C.zcloud_create_request_sync_slots("s", "l") end},
		}, function(c) return done(c.make()), 9301 end)
	end
	t.done()
end

t.eq("before initialising: no last sync", {C.zcloud_get_last_sync(), C.zcloud_get_status()}, {0, false})
t.eq("initialise", C.zcloud_initialize(), true)
t.eq("available", C.zcloud_get_status(), true)
t.eq("last sync: the distant past", C.zcloud_get_last_sync(), -62135769600)

-- The first push's synchronize fails (scripted): it still finishes, and the
-- store keeps the value (test.sh reads the file).
t.eq("push with a failing synchronize: done", done(C.zcloud_create_request_push_slot("slot_f", 0, "F1", false)), 0)
t.eq("push a", done(C.zcloud_create_request_push_slot("slot_a", 0, "A1", false)), 0)
t.eq("push b", done(C.zcloud_create_request_push_slot("slot_b", 0, "B1", false)), 0)
t.eq("a push does not touch the cache", cached("slot_a"), "")

-- The refresh time is read from the precise wall clock, so it is checked
-- against that clock: os.time's whole seconds come from a coarse clock that
-- runs a few milliseconds behind it. The refresh goes just past a whole
-- second, where the two disagree.
ffi.cdef[[
typedef struct { long tv_sec; long tv_usec; } cloud_test_timeval;
int gettimeofday(cloud_test_timeval *tv, void *tz);
]]
local tv = ffi.new("cloud_test_timeval")
local function preciseNow()
	ffi.C.gettimeofday(tv, nil)
	return tonumber(tv.tv_sec) + tonumber(tv.tv_usec) / 1e6
end
local limit = preciseNow() + 1.1
while math.floor(preciseNow()) <= os.time() and preciseNow() < limit do end

local before = preciseNow()
t.eq("refresh two keys with an empty piece between", done(C.zcloud_create_request_sync_slots("slot_a,,slot_b", "")), 0)
local after = preciseNow()
t.eq("both read", {cached("slot_a"), cached("slot_b")}, {"A1", "B1"})
local synced = C.zcloud_get_last_sync()
t.truthy(("last sync is now (%.6f within %.6f to %.6f)"):format(synced, before, after), synced >= before and synced <= after)
t.eq("an empty key list finishes", done(C.zcloud_create_request_sync_slots("", "")), 0)
t.eq("and leaves the last sync", C.zcloud_get_last_sync(), synced)

C.zcloud_create_request_push_slot("slot_a", 0, "A2", false)
t.eq("pushed", C.zsim_wait_idle(5000), 1)
t.eq("the cache keeps the old text until the next refresh", cached("slot_a"), "A1")
done(C.zcloud_create_request_sync_slots("slot_a", ""))
t.eq("then the new", cached("slot_a"), "A2")

-- A dictionary an old edition saved (test.sh put it in the store).
done(C.zcloud_create_request_sync_slots("", "legacy1"))
local out = assert(io.open(os.getenv("LEGACY_OUT"), "wb"))
out:write(cached("legacy1"))
out:close()
t.truthy("a legacy key reads as property-list XML", cached("legacy1"):find("<plist", 1, true))
done(C.zcloud_create_request_sync_slots("legacy1", ""))
t.eq("named among the string keys it leaves the cache", cached("legacy1"), "")
done(C.zcloud_create_request_sync_slots("", "legacy1,nothing_here"))

-- Changes made on another device.
fire('{type = "icloud_change", set = {slot_c = "C1"}}')
t.eq("changed elsewhere", C.zsim_wait_idle(5000), 1)
t.eq("a new slot reaches the cache", cached("slot_c"), "C1")
t.eq("entries that are not strings leave it", cached("legacy1"), "")
fire('{type = "icloud_change", remove = {"slot_b"}}')
C.zsim_wait_idle(5000)
t.eq("a slot deleted elsewhere leaves the cache", cached("slot_b"), "")

t.eq("delete a slot", done(C.zcloud_create_request_delete_file("slot_a")), 0)
t.eq("gone from the cache at once", cached("slot_a"), "")

-- A second initialisation registers a second observer: one change, two refreshes.
t.eq("initialise again", C.zcloud_initialize(), true)
C.zsim_wait_idle(5000)
ffi.string(C.zsim_journal())
fire('{type = "icloud_change", set = {slot_d = "D1"}}')
C.zsim_wait_idle(5000)
local _, refreshes = ffi.string(C.zsim_journal()):gsub("icloud.synchronize\n", "")
t.eq("each observer refreshes", refreshes, 2)

C.zcloud_do_signin()
C.zcloud_do_signout()
C.zcloud_shutdown()
t.eq("shut down", C.zcloud_get_status(), false)
t.eq("the cache stays", cached("slot_d"), "D1")

t.done()
