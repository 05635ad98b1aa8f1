-- dido.event: pushing, polling and quitting, as a game does it.
local t = require("testing")
local event = dido.event

local function pack(...)
	return {n = select("#", ...), ...}
end

-- Every waiting message, each with the exact number of values the iterator gave.
local function drain()
	local got = {}
	local it = event.poll()
	while true do
		local m = pack(it())
		if m.n == 0 then break end
		got[#got + 1] = m
	end
	return got
end

event.clear()

t.eq("empty: the iterator returns nothing", select("#", event.poll()()), 0)
local loops = 0
for _ in event.poll() do loops = loops + 1 end
t.eq("empty: the loop runs zero times", loops, 0)

t.eq("push returns true", event.push("x", 1, nil, 3), true)
t.eq("arguments stop at the first nil", drain(), {{n = 2, "x", 1}})

event.push("x", "a", true, 2.5)
event.push("y")
event.push("z", {1, 2, k = "v"})
t.eq("order and values", drain(), {
	{n = 4, "x", "a", true, 2.5},
	{n = 1, "y"},
	{n = 2, "z", {1, 2, k = "v"}},
})

t.errors("a function argument can't be stored", function() event.push("x", print) end,
	"Argument 2 can't be stored safely\nExpected boolean, number, string or userdata.", true)
t.errors("the index counts from the name", function() event.push("x", 1, "two", coroutine.create(print)) end,
	"Argument 4 can't be stored safely", true)
t.errors("a table holding a function can't be stored", function() event.push("x", {f = print}) end,
	"Argument 2 can't be stored safely", true)
t.eq("a refused push queues nothing", drain(), {})
t.errors("the name must be a string", function() event.push({}) end,
	"bad argument #1 to 'push' (string expected, got table)", true)
t.errors("push needs a name", function() event.push() end, "bad argument #1 to 'push'", true)
event.push(5)
t.eq("a number is a name", drain(), {{n = 1, "5"}})

t.cases("quit", {
	{name = "no argument", args = {n = 0}, expected = {{n = 2, "quit", nil}}},
	{name = "3", args = {n = 1, 3}, expected = {{n = 2, "quit", 3}}},
	{name = "restart", args = {n = 1, "restart"}, expected = {{n = 2, "quit", "restart"}}},
	{name = "table", args = {n = 1, {code = 2}}, expected = {{n = 2, "quit", {code = 2}}}},
	-- quit never fails on its argument: what can't travel arrives as nil.
	{name = "function", args = {n = 1, print}, expected = {{n = 2, "quit", nil}}},
	{name = "only the first", args = {n = 2, 1, 2}, expected = {{n = 2, "quit", 1}}},
}, function(c)
	assert(event.quit(unpack(c.args, 1, c.args.n)) == true)
	return drain(), c.expected
end)

-- A message pushed while the loop runs comes out of the same loop.
event.push("first")
local seen = {}
for name in event.poll() do
	seen[#seen + 1] = name
	if name == "first" then event.push("second") end
end
t.eq("pushed during iteration", seen, {"first", "second"})

-- wait blocks for a platform event: the input-events game checks it with one.

event.push("a")
event.push("b")
event.clear()
t.eq("clear drops queued messages", drain(), {})
event.pump()
t.eq("pump finds nothing", drain(), {})

t.done()
