-- The answers' https.timeout_s against test.sh's stalling loopback servers:
-- a server that goes quiet ends the request with 9201 once it has been idle
-- that long (not at once, and not much later), whether it stalls in the
-- handshake, before the response or half-way through the body; a slow server
-- that keeps sending is no stall.
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
ffi.cdef([[
int usleep(unsigned int usec);
struct dido_timespec { long tv_sec; long tv_nsec; };
int clock_gettime(int clock, struct dido_timespec *ts);
]])
local C = services.C

local timeout = tonumber(os.getenv("TIMEOUT_S"))
local base = "https://127.0.0.1:" .. os.getenv("HTTPS_PORT")
local silent = "https://127.0.0.1:" .. os.getenv("SILENT_PORT")
-- A loaded machine may be late, never early.
local SLACK_S = 3

local ts = ffi.new("struct dido_timespec")
local function now()
	ffi.C.clock_gettime(1, ts) -- CLOCK_MONOTONIC
	return tonumber(ts.tv_sec) + tonumber(ts.tv_nsec) / 1e9
end

t.eq("set up", C.zhttps_init_service(), true)

-- Every case runs at once; each one's time is taken when it is seen finished.
local cases = {
	{name = "a handshake that never comes", url = silent .. "/", stall = true},
	{name = "a response that never comes", url = base .. "/stall-response", stall = true},
	{name = "a body that stops half-way", url = base .. "/stall-body", stall = true},
}
if timeout >= 1 then
	cases[#cases + 1] = {name = "a quick response", url = base .. "/quick", body = "quick"}
	-- Longer in all than the time-out, but never quiet for a fifth of it.
	local gap = timeout / 5
	local count = math.ceil(2 * timeout / gap)
	cases[#cases + 1] = {name = "a slow body that keeps coming", url = ("%s/trickle/%d/%g"):format(base, count, gap),
		body = ("t"):rep(count)}
end

local started = now()
for _, c in ipairs(cases) do
	c.id = C.zhttps_create_request_https(nil, c.url, "")
end
-- A machine so loaded that it stops this process for a while makes every
-- answer late by as much: the time this loop was kept from its next round
-- (past a tenth of a second) is added to each case's slack.
local pending, frozen, last = #cases, 0, started
while pending > 0 and now() - started < 60 do
	local t0 = now()
	frozen = frozen + math.max(0, t0 - last - 0.1)
	last = t0
	for _, c in ipairs(cases) do
		if not c.elapsed and C.zhttps_get_request_status(c.id) ~= 1 then
			c.elapsed = now() - started
			c.frozen = frozen
			pending = pending - 1
		end
	end
	C.usleep(10000)
end
for _, c in ipairs(cases) do
	print(("%s: %s s (stopped %.2f s)"):format(c.name, c.elapsed and ("%.2f"):format(c.elapsed) or "unfinished", c.frozen or frozen))
end

t.cases("timeout_s " .. timeout, cases, function(c)
	local status = C.zhttps_get_request_status(c.id)
	if c.stall then
		local inTime = c.elapsed and c.elapsed >= timeout - 0.05 and c.elapsed <= timeout + SLACK_S + c.frozen
		return {status, inTime or c.elapsed}, {9201, true}
	end
	local len = ffi.new("size_t[1]")
	local data = C.zhttps_get_https_response_data(c.id, len)
	return {status, C.zhttps_get_https_response_code(c.id), ffi.string(data, len[0])}, {0, 200, c.body}
end)

t.done()
