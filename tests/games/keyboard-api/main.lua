-- dido.keyboard's functions as a script meets them, with no keys held.
local t = require("testing")
local kb = dido.keyboard

t.eq("repeat starts off", kb.hasKeyRepeat(), false)
kb.setKeyRepeat(1)
t.eq("any true value switches it on", kb.hasKeyRepeat(), true)
kb.setKeyRepeat()
t.eq("no argument switches it off", kb.hasKeyRepeat(), false)

t.eq("text input starts off, as on the device", kb.hasTextInput(), false)
kb.setTextInput(true)
t.eq("text input on", kb.hasTextInput(), true)
kb.setTextInput(false, 10.9, -10.9, 100, 20)
t.eq("off again with a rectangle", kb.hasTextInput(), false)
t.errors("one number is not a rectangle", function() kb.setTextInput(true, 5) end,
	"bad argument #3 to 'setTextInput' (number expected, got no value)", true)
t.errors("nor a string", function() kb.setTextInput(true, 1, 2, "w", 4) end,
	"bad argument #4 to 'setTextInput' (number expected, got string)", true)
t.eq("a desktop has no screen keyboard", kb.hasScreenKeyboard(), false)

-- Nothing is held here: every form answers false, and only bad types raise.
local held = {
	{"no arguments"},
	{"an empty table", {}},
	{"a name", "a"},
	{"no such name is skipped", "nosuchkey"},
	{"names mixed with no name", "a", "nosuchkey", "space"},
	{"a number read as its text", 1},
	{"a table of names", {"a", "b"}, "c"},
}
for _, case in ipairs(held) do
	t.eq("isDown: " .. case[1], kb.isDown(unpack(case, 2)), false)
	t.eq("isScancodeDown: " .. case[1], kb.isScancodeDown(unpack(case, 2)), false)
end
t.errors("isDown: a boolean", function() kb.isDown("a", true) end, "bad argument #2 to 'isDown' (string expected, got boolean)", true)
t.errors("isDown: a boolean in a table", function() kb.isDown({"a", false}) end, "bad argument #1 to 'isDown' (string expected, got boolean)", true)
t.errors("isScancodeDown: nil", function() kb.isScancodeDown(nil) end, "bad argument #1 to 'isScancodeDown' (string expected, got nil)", true)

-- The US layout of the test X server and SDL's default one agree on these.
local layout = {
	{"a", "a"}, {"return", "return"}, {"space", "space"}, {"1", "1"},
	{"kp5", "kp5"}, {"lshift", "lshift"}, {"acsearch", "appsearch"},
}
for _, c in ipairs(layout) do
	t.eq("key of scancode " .. c[1], kb.getKeyFromScancode(c[1]), c[2])
	t.eq("scancode of key " .. c[2], kb.getScancodeFromKey(c[2]), c[1])
end
t.eq("the unknown key", kb.getScancodeFromKey("unknown"), "unknown")
t.errors("no such key", function() kb.getScancodeFromKey("Return") end, "Invalid key constant: Return", true)
t.errors("no such scancode", function() kb.getKeyFromScancode("kp") end, "Invalid scancode: kp", true)

t.eq("opening again gives the same module", require("dido.keyboard"), kb)
t.done()
