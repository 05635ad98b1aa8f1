-- The request protocol as a game meets it: ids from one counter across the
-- services, statuses -1 (no such request), 1 (pending), 0 (done) or the
-- error code, and deletion through any service's prefix.
local t = require("testing")
local services = require("services")
local C = services.C

local prefixes = {"gkw_", "zfb_", "zadmob_", "zgump_", "zhttps_", "zcloud_"}

-- The status of an id through each service's function.
local function statuses(id)
	local seen = {}
	for _, prefix in ipairs(prefixes) do
		seen[#seen + 1] = C[prefix .. "get_request_status"](id)
	end
	return seen
end
local function all(value)
	local list = {}
	for i = 1, #prefixes do list[i] = value end
	return list
end

-- Requests of two services: a Game Center sync that fails, an HTTPS request
-- that succeeds. Their work takes long enough that a loaded machine still
-- sees them pending.
local sync = C.zsim_request_create(101, 9101, 300)
local https = C.zsim_request_create(201, 0, 600)
t.eq("the first id of a run is 1", sync, 1)
t.eq("the next, of another service, is 2", https, 2)
t.eq("pending through every prefix", {statuses(sync), statuses(https)}, {all(1), all(1)})

t.eq("the work ends", C.zsim_wait_idle(5000), 1)
t.eq("failed: its error code, through every prefix", statuses(sync), all(9101))
t.eq("done: 0, through every prefix", statuses(https), all(0))
t.eq("the code stays until deleted", C.gkw_get_request_status(sync), 9101)

t.cases("ids never created", {
	{name = "zero", id = 0}, {name = "negative", id = -1}, {name = "next", id = 3},
	{name = "largest", id = 2147483647}, {name = "smallest", id = -2147483648},
}, function(c) return statuses(c.id), all(-1) end)

-- Deleting through one service removes it for all; again does nothing.
C.zcloud_delete_request(https)
t.eq("deleted: -1 everywhere", statuses(https), all(-1))
C.gkw_delete_request(https)
C.zhttps_delete_request(12345)
t.eq("deleting again, or an unknown id, touches nothing else", statuses(sync), all(9101))

-- A pending request deleted before its work ends stays gone; the others keep theirs.
local early = C.zsim_request_create(301, 9301, 300)
local other = C.zsim_request_create(302, 0, 600)
t.eq("ids keep counting", {early, other}, {3, 4})
C.zadmob_delete_request(early)
t.eq("deleted while pending", C.zcloud_get_request_status(early), -1)
t.eq("work ends after", C.zsim_wait_idle(5000), 1)
t.eq("the late end recreates nothing", C.zcloud_get_request_status(early), -1)
t.eq("the other request ends as its own", C.zcloud_get_request_status(other), 0)
t.eq("the first request is untouched", C.zgump_get_request_status(sync), 9101)

t.done()
