-- os.exit while HTTPS requests are in flight: the session's thread is in the
-- middle of TLS when the process ends, and must be stopped before OpenSSL's
-- own exit handler tears it down.
local C = require("services").C

C.zhttps_init_service()
local base = "https://127.0.0.1:" .. os.getenv("HTTPS_PORT")
for i = 1, 40 do
	C.zhttps_create_request_https(nil, base .. "/bytes/" .. (200000 + i), "")
end
-- A moment for the transfers to get under way.
dido.timer.sleep(0.1)

print("exiting with requests in flight")
io.stdout:flush()
os.exit(0)
