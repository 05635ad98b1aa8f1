-- Analytics on a full disk (the events file's folder is a 256 KiB tmpfs): an
-- event that does not fit is not written at all, so the file stays whole
-- lines of JSON, and events log again once there is room.
local t = require("testing")
local services = require("services")
local C = services.C

local folder = os.getenv("DIDO_APP_HOME") .. "/Library/Analytics"
local events = folder .. "/events.jsonl"
local function read()
	local f = io.open(events, "rb")
	if not f then return "" end
	local text = f:read("*a")
	f:close()
	return text
end

local steps = {
	function()
		t.eq("set up", C.zfb_a_init_service(), true)
		C.zfb_a_log_analytics_event("first", "k", "v")
		return C.zsim_wait_idle(5000) == 1
	end,
	function()
		-- Page-sized appends until one fails leave no page free.
		local filler = assert(io.open(folder .. "/filler.bin", "ab"))
		filler:setvbuf("no")
		while filler:write(("f"):rep(4096)) do end
		filler:close()
		before = read()
		t.eq("one line so far", select(2, before:gsub("\n", "")), 1)
		-- Longer than the room left in the file's last page.
		C.zfb_a_log_analytics_event("long", "text", ("x"):rep(20000))
		return C.zsim_wait_idle(5000) == 1
	end,
	function()
		t.eq("the event that did not fit left nothing behind", read(), before)
		os.remove(folder .. "/filler.bin")
		C.zfb_a_log_analytics_event("after", "k", "v")
		return C.zsim_wait_idle(5000) == 1
	end,
	function()
		local text = read()
		t.eq("with room, the next event is its own line", {select(2, text:gsub("\n", "")), text:match('"name":"after"') ~= nil},
			{2, true})
		t.done()
	end,
}

services.run(t, steps)
