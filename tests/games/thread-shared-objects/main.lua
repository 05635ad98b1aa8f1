-- One object handed to eight Lua threads that all use it at once, as a game
-- that passes an object through a channel by mistake would: each call may
-- land in any order, but none may corrupt the object or crash.
local t = require("testing")

local THREADS = 8

-- Starts the threads on one object and waits for them: each reports what it
-- saw, or stops with an error.
local function share(kind, object, rounds)
	local out = dido.thread.newChannel()
	local threads = {}
	for i = 1, THREADS do
		threads[i] = dido.thread.newThread("user.lua")
		threads[i]:start(kind, object, rounds, i, out)
	end
	local reports, errors = {}, {}
	for _, thread in ipairs(threads) do
		thread:wait()
		if thread:getError() then errors[#errors + 1] = thread:getError() end
	end
	while out:getCount() > 0 do
		local r = out:pop()
		reports[r.id] = r
	end
	for i = 1, THREADS do
		reports[i] = reports[i] or {}
	end
	return reports, errors
end

-- One FreeType face and its single glyph slot, asked for glyphs and coverage
-- by every thread.
do
	local r = dido.font.newRasterizer(16)
	local expected = 0
	for c = 32, 126 do expected = expected + r:getGlyphData(c):getWidth() end
	local reports, errors = share("rasterizer", r, 10)
	t.eq("rasterizer: no thread failed", errors, {})
	for i = 1, THREADS do
		t.eq("rasterizer: thread " .. i .. " got every glyph whole", reports[i].widths, expected * 10)
	end
end

-- Control points inserted, removed, moved and read back while the others
-- evaluate and render the curve: each thread takes out as many points as it
-- put in, so the curve ends as it began.
do
	local curve = dido.math.newBezierCurve(0, 0, 10, 0, 10, 10)
	local reports, errors = share("bezier", curve, 300)
	t.eq("bezier: no thread failed", errors, {})
	t.eq("bezier: as many points as at the start", curve:getControlPointCount(), 3)
	for i = 1, THREADS do
		t.eq("bezier: thread " .. i .. " saw finite points", reports[i].finite, true)
	end
end

-- One generator drawn from, reseeded and restored by every thread.
do
	local rng = dido.math.newRandomGenerator(42)
	local reports, errors = share("random", rng, 3000)
	t.eq("random: no thread failed", errors, {})
	for i = 1, THREADS do
		t.eq("random: thread " .. i .. " drew in range", reports[i].inrange, true)
	end
	rng:setState("0x0000000000000001")
	t.eq("random: the state is whole afterwards", rng:getState(), "0x0000000000000001")
end

-- One File opened, read, sought, iterated and closed by every thread. Calls
-- that find it in another thread's mode fail with the File's own messages.
do
	local lines = {}
	for i = 1, 400 do lines[i] = ("line %d of the shared file"):format(i) end
	dido.filesystem.write("shared.txt", table.concat(lines, "\n") .. "\n")
	local file = dido.filesystem.newFile("shared.txt")
	local reports, errors = share("file", file, 200)
	t.eq("file: no thread failed", errors, {})
	for i = 1, THREADS do
		t.eq("file: thread " .. i .. " read only whole lines of the file", reports[i].strays, {})
	end
	file:close()
	t.eq("file: still reads whole afterwards", file:read(), table.concat(lines, "\n") .. "\n")
end

-- Worlds of their own, one a thread: nothing is shared but the engine's
-- tables of Box2D objects.
do
	local reports, errors = share("world", nil, 60)
	t.eq("world: no thread failed", errors, {})
	for i = 1, THREADS do
		t.eq("world: thread " .. i .. " saw its boxes land", (reports[i].contacts or 0) > 0, true)
	end
end

t.done()
