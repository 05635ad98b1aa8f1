-- dido.thread as a game uses it: sources, arguments, errors, restarts, waits.
local t = require("testing")
local thread = dido.thread

local out = thread.newChannel()
local failures = {}     -- thread -> how many threaderror events it should get
local events = {}

local function run(th, ...)
	t.eq("start " .. tostring(th), th:start(...), true)
	th:wait()
	t.eq("stopped after wait", th:isRunning(), false)
	return th:getError()
end

-- Waits at most a few seconds for a value on a channel.
local function receive(ch, seconds)
	local deadline = dido.timer.getTime() + (seconds or 5)
	repeat
		local v = ch:pop()
		if v ~= nil then return v end
		dido.timer.sleep(0.001)
	until dido.timer.getTime() > deadline
end

local function expectFailure(th)
	failures[th] = (failures[th] or 0) + 1
end

function dido.threaderror(th, message)
	events[#events + 1] = {thread = th, message = message}
end

function dido.load()
	t.eq("newThread gives a Thread", thread.newThread("\nreturn"):type(), "Thread")

	-- Where the code comes from decides the chunk name.
	local fromString = thread.newThread("\nerror('x')")
	t.eq("code in a string is named @string", run(fromString), "string:2: x")
	expectFailure(fromString)

	local fromFile = thread.newThread("fails.lua")
	t.eq("a file keeps its path", run(fromFile), "fails.lua:1: from a file")
	expectFailure(fromFile)

	local fromFileObject = thread.newThread(dido.filesystem.newFile("fails.lua"))
	t.eq("a File is read whole", run(fromFileObject), "fails.lua:1: from a file")
	expectFailure(fromFileObject)

	local fromFileData = thread.newThread(dido.filesystem.newFileData("error('fd')", "named.lua"))
	t.eq("a FileData gives its name", run(fromFileData), "named.lua:1: fd")
	expectFailure(fromFileData)

	local fromData = thread.newThread(dido.math.compress("return 1"))
	local dataError = run(fromData)
	t.truthy("plain Data is Thread code", dataError and dataError:find('[string "Thread code"]', 1, true))
	expectFailure(fromData)

	local long = "error('long')" .. (" "):rep(1024 - 13)
	t.eq("1024 bytes are code", #long, 1024)
	local fromLong = thread.newThread(long)
	t.eq("long code runs", run(fromLong), "string:1: long")
	expectFailure(fromLong)
	t.errors("1023 bytes without a newline are a file name",
		function() thread.newThread(long:sub(1, 1023)) end, "Could not open file")
	t.errors("a missing file", function() thread.newThread("no such file.lua") end, "Could not open file")
	t.errors("a number without a newline is a file name too", function() thread.newThread(12) end)
	t.errors("a table is no source", function() thread.newThread({}) end, "Data expected, got table")

	-- Arguments arrive as copies in the thread's own state.
	local echo = thread.newThread([[
		local out, n, s, tbl = ...
		require("dido.timer")
		out:push({count = select("#", ...), n = n, s = s, tbl = tbl, jit = jit.status(),
			time = type(dido.timer.getTime())})
	]])
	local tbl = {1, 2, nested = {k = "v"}}
	t.eq("echo runs", run(echo, out, 42, "str", tbl), nil)
	local got = receive(out)
	t.eq("the chunk sees its arguments", got and {got.count, got.n, got.s, got.tbl},
		{4, 42, "str", {1, 2, nested = {k = "v"}}})
	t.eq("no compiler in a thread state", got and got.jit, false)
	t.eq("a thread can require and use modules", got and got.time, "number")

	t.errors("a function is no start argument", function() echo:start(function() end) end,
		"boolean, number, string, dido type, or flat table expected", true)
	t.errors("nor a table holding one", function() echo:start(1, {f = print}) end,
		"bad argument #2 to 'start'", true)
	t.eq("a refused start starts nothing", echo:isRunning(), false)

	-- A running thread refuses a second start and keeps its arguments.
	local gate = thread.newChannel()
	local held = thread.newThread([[
		local gate, out, word = ...
		gate:demand()
		out:push(word)
	]])
	t.eq("first start", held:start(gate, out, "first"), true)
	t.eq("running", held:isRunning(), true)
	t.eq("second start is refused", held:start(gate, out, "second"), false)
	gate:push(true)
	held:wait()
	t.eq("the run kept its arguments", receive(out), "first")
	gate:push(true)
	t.eq("restart after the run ended", run(held, gate, out, "third"), nil)
	t.eq("with its new arguments", out:pop(), "third")

	-- A failed run, then a good one: the error is cleared.
	local flaky = thread.newThread("local fail = ...\nif fail then error('boom', 0) end")
	t.eq("failed run", run(flaky, true), "boom")
	expectFailure(flaky)
	t.eq("a good run clears the error", run(flaky, false), nil)

	-- Code that does not compile still starts.
	local broken = thread.newThread("\nthis is not lua")
	local brokenError = run(broken)
	t.truthy("the loader's message", brokenError and brokenError:find("^string:2:"))
	expectFailure(broken)

	-- An error value that is not text still counts as a failure.
	local tableError = thread.newThread("\nerror({})")
	t.eq("a table error gets a text", run(tableError), "(error object is a table value)")
	expectFailure(tableError)

	-- A thread that waits on itself returns at once.
	local selfWait = thread.newThread([[
		local self, out = ...
		self:wait()
		out:push("returned")
	]])
	selfWait:start(selfWait, out)
	t.eq("a self-wait returns", receive(out), "returned")
	selfWait:wait()

	-- wait blocks until the thread has ended.
	local slow = thread.newThread([[
		local out = ...
		require("dido.timer")
		dido.timer.sleep(0.05)
		out:push("done")
	]])
	slow:start(out)
	slow:wait()
	t.eq("wait returns after the run", out:pop(), "done")

	-- supply from a thread returns only after the main thread takes the value.
	local handoff = thread.newChannel()
	local supplier = thread.newThread([[
		local ch, out = ...
		ch:supply("value")
		out:push("after")
		ch:supply("cleared")
		out:push("after clear")
	]])
	supplier:start(handoff, out)
	t.eq("the supplied value waits", receive(handoff), "value")
	t.eq("supply returned after the pop", receive(out), "after")
	local deadline = dido.timer.getTime() + 5
	while handoff:getCount() == 0 and dido.timer.getTime() < deadline do dido.timer.sleep(0.001) end
	dido.timer.sleep(0.02)
	t.eq("still blocked before the clear", out:getCount(), 0)
	handoff:clear()
	t.eq("clear releases the supplier", receive(out), "after clear")
	supplier:wait()

	-- A table's length is only a border: these 42 keys have one of 570 million.
	local sparse = require("table.new")(16, 32)
	for i = 1, 16 do sparse[i] = i end
	local k = 17
	while k <= 17 * 2 ^ 25 do sparse[k] = k; k = k * 2 end
	local carrier = thread.newChannel()
	carrier:push(sparse)
	local copy, keys = carrier:pop(), 0
	for key, v in pairs(copy) do keys = keys + (key == v and 1 or 0) end
	t.eq("a sparse table with a huge border crosses whole", {#sparse, keys}, {17 * 2 ^ 25, 42})

	t.errors("getChannel needs a name", function() thread.getChannel() end,
		"bad argument #1 to 'getChannel' (string expected, got no value)", true)
end

local frames = 0
function dido.update()
	frames = frames + 1
	if frames < 10 then return end

	local counts = {}
	for _, e in ipairs(events) do
		counts[e.thread] = (counts[e.thread] or 0) + 1
	end
	local wrong = 0
	for th, n in pairs(failures) do
		if counts[th] ~= n then wrong = wrong + 1 end
	end
	t.eq("each failing run posted one threaderror", #events, 9)
	t.eq("and for the right threads", wrong, 0)
	local texts = true
	for _, e in ipairs(events) do
		texts = texts and type(e.message) == "string" and e.message ~= ""
	end
	t.truthy("every event carries its message", texts)
	t.done()
end
