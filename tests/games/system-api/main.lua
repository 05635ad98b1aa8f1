-- dido.system: the device, the battery, URLs and vibration.
local t = require("testing")
local system = dido.system

t.eq("os", system.getOS(), "iOS")

local cores = system.getProcessorCount()
t.truthy("processor count", type(cores) == "number" and cores >= 1 and cores % 1 == 0)

-- What a container reports depends on the machine; the shape does not.
local names = {unknown = true, battery = true, nobattery = true, charging = true, charged = true}
local results = {system.getPowerInfo()}
local state, percent, seconds = results[1], results[2], results[3]
t.eq("power info gives three values", select("#", system.getPowerInfo()), 3)
t.truthy("power state is a known name", names[state])
t.truthy("percent is nil or 0 to 100", percent == nil or (percent >= 0 and percent <= 100))
t.truthy("seconds is nil or not negative", seconds == nil or seconds >= 0)
if state == "nobattery" or state == "unknown" then
	t.eq("no battery: no percentage", percent, nil)
	t.eq("no battery: no time", seconds, nil)
end

-- Allowed schemes are opened (logged); anything else is refused and nothing happens.
t.cases("openURL", {
	{url = "http://example.com/", expected = true},
	{url = "https://example.com/?q=1", expected = true},
	{url = "foo:bar", expected = false},
	{url = "file:///etc/passwd", expected = false},
	{url = "not a url", expected = false},
	{url = "", expected = false},
}, function(c) return system.openURL(c.url), c.expected end)
t.errors("openURL needs a string", function() system.openURL() end,
	"bad argument #1 to 'openURL' (string expected, got no value)", true)

-- One vibration, whatever the duration; test.sh counts them in the log.
t.ok("vibrate()", system.vibrate)
t.ok("vibrate(3)", system.vibrate, 3)

-- Without a window there is no clipboard: setting is harmless, reading gives "".
t.ok("setClipboardText", system.setClipboardText, "hello")
t.eq("getClipboardText", system.getClipboardText(), "")
t.errors("setClipboardText needs a string", function() system.setClipboardText() end,
	"bad argument #1 to 'setClipboardText' (string expected, got no value)", true)

t.done()
