-- Cloud saves across runs of the game: every slot a push or a removal
-- reported done is there (or gone) in the next run, whatever the cloud
-- answered to its synchronize. test.sh runs the game once per STEP with its
-- own answers, in one app home.
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
local C = services.C

local function done(id)
	t.eq("the work ends", C.zsim_wait_idle(5000), 1)
	return C.zcloud_get_request_status(id)
end
local function push(key, value) return done(C.zcloud_create_request_push_slot(key, 0, value, false)) end
local function remove(key) return done(C.zcloud_create_request_delete_file(key)) end
local function read(keys)
	done(C.zcloud_create_request_sync_slots(keys, ""))
	local values = {}
	for key in keys:gmatch("[^,]+") do values[key] = ffi.string(C.zcloud_get_cached_file(key)) end
	return values
end

local step = os.getenv("STEP")
t.eq("initialise", C.zcloud_initialize(), true)

if step == "one-failed-sync" then
	-- The push's synchronize fails; the device keeps the value even so.
	t.eq("push: done", push("slot_1", "one"), 0)
elseif step == "every-sync-fails" then
	t.eq("the last run's slot is back", read("slot_1"), {slot_1 = "one"})
	t.cases("each synchronize fails, each request is done", {
		{name = "push a new slot", run = function() return push("slot_2", "two") end},
		{name = "push another", run = function() return push("slot_3", "three") end},
		{name = "overwrite", run = function() return push("slot_2", "two again") end},
		{name = "remove", run = function() return remove("slot_1") end},
	}, function(c) return c.run(), 0 end)
elseif step == "read-back" then
	t.eq("every change of the last run kept", read("slot_1,slot_2,slot_3"),
		{slot_1 = "", slot_2 = "two again", slot_3 = "three"})
	t.eq("a value the store cannot hold: refused", push("slot_bad", "a\1b"), 9301)
	t.eq("and the pushes after it still kept", push("slot_5", "five"), 0)
elseif step == "after-refused-value" then
	t.eq("read back", read("slot_bad,slot_5"), {slot_bad = "", slot_5 = "five"})
elseif step == "unwritable" then
	-- Where the store cannot be written, the requests say so and change nothing.
	C.zsim_fire('return {type = "icloud_change", set = {slot_6 = "six"}}')
	t.eq("a change from elsewhere arrives", C.zsim_wait_idle(5000), 1)
	t.eq("push: refused", push("slot_4", "four"), 9301)
	t.eq("and nothing to read", read("slot_4"), {slot_4 = ""})
	t.eq("remove: refused", remove("slot_6"), 9301)
	t.eq("and the slot still there", read("slot_6"), {slot_6 = "six"})
end

t.done()
