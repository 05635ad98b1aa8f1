-- Device queries as a game meets them: the copy rule, the locale, the model,
-- the legacy save data from the user defaults and the store-review prompt.
-- test.sh sets the locale variables, writes the user defaults with plistlib
-- and says what to expect.
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
local C = services.C

-- Calls a copying function with a buffer of len bytes (plus a guard byte after it).
local function copy(fn, len)
	local buf = ffi.new("char[?]", len + 1)
	ffi.fill(buf, len + 1, 0x58)
	local n = tonumber(fn(buf, len))
	return n, ffi.string(buf, len), buf[len]
end

-- What a game does with a text of unknown length: a result equal to the
-- buffer's size may be cut, so grow and ask again.
local function readAll(fn)
	local len = 16
	while true do
		local buf = ffi.new("char[?]", len)
		local n = tonumber(fn(buf, len))
		if n < len then return ffi.string(buf, n), len end
		len = len * 2
	end
end

local locale = os.getenv("EXPECT_LOCALE")
local n, bytes, guard = copy(C.zv_get_current_locale, 16)
t.eq("locale into 16 bytes: its length", n, #locale)
t.eq("locale into 16 bytes: the text, then NULs to the end", bytes, locale .. ("\0"):rep(16 - #locale))
t.eq("nothing written past the buffer", guard, 0x58)

n, bytes, guard = copy(C.zv_get_current_locale, #locale)
t.eq("locale into a buffer of its length: cut, result len", n, #locale)
t.eq("the letters and no terminator", {bytes, guard}, {locale, 0x58})

n, bytes = copy(C.zv_get_current_locale, 3)
t.eq("a shorter buffer: the first len bytes", {n, bytes}, {3, locale:sub(1, 3)})
t.eq("len 0 copies nothing", {copy(C.zv_get_current_locale, 0)}, {0, "", 0x58})

t.eq("device model", (readAll(C.zv_get_device_model)), os.getenv("EXPECT_MACHINE"))

-- The legacy text goes to a file for test.sh to read back with plistlib.
local legacy, size = readAll(C.zv_get_nsuserdefaults_data)
t.truthy("a small buffer was cut and the retry grew it", size > 16)
n = tonumber(C.zv_get_nsuserdefaults_data(ffi.new("char[64]"), 64))
t.eq("legacy text into 64 bytes: cut, result 64", n, 64)
local out = assert(io.open(os.getenv("LEGACY_OUT"), "wb"))
out:write(legacy)
out:close()

C.zv_init_ios()
C.skw_request_review()
t.eq("the work ends", C.zsim_wait_idle(5000), 1)
local journal = ffi.string(C.zsim_journal())
t.truthy("status bar hidden", journal:find("app.setStatusBarHidden 1\n", 1, true))
local review = os.getenv("EXPECT_REVIEW") == "1"
t.eq("review prompt asked of the store: " .. tostring(review),
	journal:find("storekit.requestReview\n", 1, true) ~= nil, review)

t.done()
