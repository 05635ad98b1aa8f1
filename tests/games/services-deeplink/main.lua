-- Universal links as a game meets them: nothing before a link, the filter,
-- the last link and its time, and what happens to links and opened URLs
-- before and after the service takes over the application's delegate.
-- test.sh schedules two links in the answers and reads the log.
local t = require("testing")
local services = require("services")
local ffi = require("ffi")
local C = services.C

ffi.cdef("int usleep(unsigned int usec);")

local function link() return ffi.string(C.zdeeplink_get_deep_link()) end
local function fire(event) return C.zsim_fire("return " .. event) end
local function settle()
	t.eq("queues drain", C.zsim_wait_idle(5000), 1)
	return ffi.string(C.zsim_journal())
end

t.eq("before anything: no link, epoch 0, not available",
	{link(), C.zdeeplink_get_deep_link_epoch(), C.zdeeplink_get_status()}, {"", 0, false})

-- Before the service starts, links go to the engine's delegate, which does not
-- take them. (Not waiting for idle here: the scheduled links must come later.)
t.eq("fire a link", fire('{type = "user_activity", url = "https://game.test/invite/early"}'), 1)
t.eq("fire an opened URL", fire('{type = "open_url", url = "https://game.test/open"}'), 1)
local journal = ""
for _ = 1, 200 do
	journal = journal .. ffi.string(C.zsim_journal())
	if journal:find("app.openURL", 1, true) then break end
	C.usleep(5000)
end
t.truthy("early link: the engine's delegate, refused",
	journal:find("app.continueUserActivity engine accepted=0 NSUserActivityTypeBrowsingWeb https://game.test/invite/early", 1, true))
t.truthy("opened URL: the engine's delegate (a dropped file)", journal:find("app.openURL engine ", 1, true))
t.eq("the early link is lost", link(), "")

local before = os.time()
t.eq("initialize", C.zdeeplink_initialize(), true)
t.eq("available", C.zdeeplink_get_status(), true)
C.zdeeplink_set_url_filter("/invite/")

-- The answers' two links come now: one passes the filter, one does not.
journal = settle()
local after = os.time()
t.eq("the scheduled link that passes arrives whole", link(), "https://game.test/invite/42?token=SECRET-INVITE")
local epoch = C.zdeeplink_get_deep_link_epoch()
t.truthy("with its time", epoch >= before and epoch <= after)
t.truthy("the other was refused by the service",
	journal:find("app.continueUserActivity ZDeepLink accepted=0 NSUserActivityTypeBrowsingWeb https://user:SECRET-PASS@game.test/shop/1", 1, true))

t.cases("activities after initialising", {
	{name = "another matching link replaces the last", url = "https://game.test/invite/43#frag",
		expected = "https://game.test/invite/43#frag"},
	{name = "not a web activity: ignored", url = "https://game.test/invite/44", type = "NSUserActivityTypeOther",
		expected = "https://game.test/invite/43#frag"},
	{name = "the filter is case-sensitive", url = "https://game.test/INVITE/45", expected = "https://game.test/invite/43#frag"},
	{name = "a file URL gives its path", url = "file:///tmp/invite/a%20b.txt", expected = "/tmp/invite/a b.txt"},
	{name = "a path holding a NUL is refused: the game would read it cut, without the filter's text",
		url = "file:///tmp/other.txt%00/invite/", expected = "/tmp/invite/a b.txt"},
}, function(c)
	local kind = c.type and (", activity_type = %q"):format(c.type) or ""
	fire(('{type = "user_activity", url = %q%s}'):format(c.url, kind))
	settle()
	return link(), c.expected
end)

-- An opened URL now reaches the service's delegate, which takes no URLs.
fire('{type = "open_url", url = "https://game.test/open2"}')
t.truthy("opened URL after initialising: not a dropped file",
	settle():find("app.openURL ZDeepLink handled=0 https://game.test/open2", 1, true))

-- The empty filter takes every link; shut down, links still arrive.
C.zdeeplink_set_url_filter("")
C.zdeeplink_shutdown()
t.eq("shut down: not available", C.zdeeplink_get_status(), false)
fire('{type = "user_activity", url = "https://other.test/anything"}')
settle()
t.eq("links are still taken after shutdown", link(), "https://other.test/anything")

t.eq("initialize again", C.zdeeplink_initialize(), true)
fire('{type = "open_url", url = "https://game.test/open3"}')
t.truthy("still the service's delegate", settle():find("app.openURL ZDeepLink handled=0", 1, true))

t.done()
