-- HTTPS requests as a game makes them against test.sh's loopback servers:
-- header fields sent as the script wrote them (and nothing it may not send),
-- responses read back, and every failure the request's error, not a crash.
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
ffi.cdef("int usleep(unsigned int usec);")
local C = services.C

local base = "https://127.0.0.1:" .. os.getenv("HTTPS_PORT")
local rogue = "https://127.0.0.1:" .. os.getenv("ROGUE_PORT")

local function finished(id)
	for _ = 1, 1000 do
		local status = C.zhttps_get_request_status(id)
		if status ~= 1 then return status end
		C.usleep(10000)
	end
	return 1
end

local function get(path, headers)
	local id = C.zhttps_create_request_https(nil, path:sub(1, 1) == "/" and base .. path or path, headers or "")
	local status = finished(id)
	local len = ffi.new("size_t[1]", 12345)
	local data = C.zhttps_get_https_response_data(id, len)
	return {
		id = id, status = status, code = C.zhttps_get_https_response_code(id),
		headers = ffi.string(C.zhttps_get_https_response_headers(id)),
		body = ffi.string(data, tonumber(len[0]) == 12345 and 0 or len[0]), len = tonumber(len[0]),
	}
end

-- Before the service is set up, requests run and finish, but nothing is kept.
local early = get("/echo")
t.eq("before set-up: done, no response kept", {early.status, early.code, early.headers, early.len}, {0, -1, "", 12345})

t.eq("set up", C.zhttps_init_service(), true)

local r = get("/echo", "Accept: application/json\nX-Version:3")
t.eq("a GET: done with 200", {r.status, r.code}, {0, 200})
t.truthy("both header fields arrive", r.body:find("Accept: application/json\n", 1, true) and r.body:find("X-Version: 3\n", 1, true))
t.truthy("response fields as name:value lines", r.headers:find("Content-Type:text/plain\n", 1, true)
	and r.headers:find("Content-Length:" .. #r.body .. "\n", 1, true))
t.eq("exactly those two lines", select(2, r.headers:gsub("\n", "")), 2)

t.cases("header texts", {
	{name = "trimmed, a piece without colon skipped", headers = "  X-Spaced  :   a value  \nno colon here\n",
		sent = {"X-Spaced: a value\n"}, absent = {"no colon"}},
	{name = "CRLF line ends", headers = "X-One: 1\r\nX-Two: 2\r\n", sent = {"X-One: 1\n", "X-Two: 2\n"}, absent = {"\r"}},
	{name = "a CR inside a value never makes a second field", headers = "X-Bad: 1\rX-Injected: evil",
		sent = {}, absent = {"X-Injected", "X-Bad"}},
	{name = "a later piece replaces the value", headers = "X-Twice: 1\nx-twice: 2", sent = {"x-twice: 2\n"}, absent = {": 1\n"}},
	{name = "an empty value is sent", headers = "X-Empty:", sent = {"X-Empty: \n"}, absent = {}},
	{name = "framing and connection fields are the transport's",
		headers = "Host: evil.test\nContent-Length: 5\nTransfer-Encoding: chunked\nConnection: close",
		sent = {"Host: 127.0.0.1:"}, absent = {"evil.test", "chunked", "Content-Length", "close"}},
	{name = "not a field name", headers = "Bad Name: v\n(x): v", sent = {}, absent = {"Bad Name", "(x)"}},
}, function(c)
	local got = get("/echo", c.headers)
	local ok = got.code == 200
	for _, s in ipairs(c.sent) do ok = ok and got.body:find(s, 1, true) ~= nil end
	for _, s in ipairs(c.absent) do ok = ok and got.body:find(s, 1, true) == nil end
	return ok or got.body, true
end)

r = get("/status/404")
t.eq("404 finishes as done; the code tells", {r.status, r.code, r.body}, {0, 404, "missing"})
r = get("/redirect-https")
t.eq("a redirect to https is followed; the final response's fields only",
	{r.code, r.headers:find("X-Hop", 1, true)}, {200, nil})
t.eq("repeated fields joined", get("/dup").headers:match("X%-Dup:[^\n]*"), "X-Dup:a, b")

t.cases("failures: error 9201, nothing stored", {
	{name = "plain http", url = base:gsub("https", "http") .. "/echo?token=SECRET-QUERY"},
	{name = "a file", url = "file:///etc/passwd"},
	{name = "a redirect to http", url = base .. "/redirect-http"},
	{name = "a server from an unknown CA", url = rogue .. "/echo"},
	{name = "a body over the cap", url = base .. "/bytes/10000"},
	{name = "not a URL", url = "not a url"},
	{name = "non-ASCII", url = base .. "/\195\169"},
	{name = "nobody listening", url = "https://127.0.0.1:1/"},
	{name = "a URL holding line breaks", url = base .. "/echo\r\nFORGED-LINE: from the URL"},
}, function(c)
	local got = get(c.url)
	return {got.status, got.code, got.headers, got.len}, {9201, -1, "", 12345}
end)
t.truthy("a body under the cap arrives whole", get("/bytes/4000").len == 4000)

-- Dropping the response keeps the request; deleting the request drops both.
r = get("/echo")
C.zhttps_delete_https_response(r.id)
t.eq("response dropped, request kept", {C.zhttps_get_request_status(r.id), C.zhttps_get_https_response_code(r.id)}, {0, -1})
r = get("/echo")
C.zcloud_delete_request(r.id)
t.eq("another service's delete leaves the response", C.zhttps_get_https_response_code(r.id), 200)
C.zhttps_delete_request(r.id)
t.eq("the service's own delete drops both", {C.zhttps_get_request_status(r.id), C.zhttps_get_https_response_code(r.id)}, {-1, -1})
t.ok("a null length pointer is not written", function() return C.zhttps_get_https_response_data(get("/echo").id, nil) end)

-- Deleting a running request does not stop it: its response lands under the old id.
local slow = C.zhttps_create_request_https(nil, base .. "/slow", "")
C.zhttps_delete_request(slow)
local later = get("/slow")
-- The two run side by side: the first may land a moment after the second.
for _ = 1, 300 do
	if C.zhttps_get_https_response_code(slow) ~= -1 then break end
	C.usleep(10000)
end
t.eq("deleted while running: the response is kept under its id",
	{C.zhttps_get_request_status(slow), C.zhttps_get_https_response_code(slow), later.code}, {-1, 200, 200})

-- A burst, as a game sending its queued events at once makes one, with a
-- slow answer and a refused connection among them: every request is answered
-- (each with its own result), whatever the machine's speed. How fast a burst
-- goes is measured in the benchmarks.
local burst = {C.zhttps_create_request_https(nil, base .. "/slow", ""),
	C.zhttps_create_request_https(nil, "https://127.0.0.1:1/", "")}
for i = 1, 300 do burst[#burst + 1] = C.zhttps_create_request_https(nil, base .. "/echo", "") end
local pending
repeat
	pending = 0
	for _, id in ipairs(burst) do
		if C.zhttps_get_request_status(id) == 1 then pending = pending + 1 end
	end
	C.usleep(10000)
until pending == 0
local answered = 0
for i = 3, #burst do
	if C.zhttps_get_request_status(burst[i]) == 0 and C.zhttps_get_https_response_code(burst[i]) == 200 then
		answered = answered + 1
	end
end
t.eq("a burst of 300 requests: each answered, beside a slow one and a refused one",
	{answered, C.zhttps_get_https_response_code(burst[1]), C.zhttps_get_request_status(burst[2])}, {300, 200, 9201})
for _, id in ipairs(burst) do C.zhttps_delete_request(id) end

C.zhttps_init_service()
t.eq("set up again: every response dropped", C.zhttps_get_https_response_code(later.id), -1)

t.done()
