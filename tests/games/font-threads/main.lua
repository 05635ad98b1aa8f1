-- Rasterizers made and collected from several Lua threads at once over the
-- one FreeType library the font module owns.
local t = require("testing")

local out = dido.thread.newChannel()
local threads = {}
for i = 1, 4 do
	threads[i] = dido.thread.newThread("maker.lua")
	threads[i]:start(30, out)
end
-- The main thread takes part too.
local mine = 0
for i = 1, 30 do
	if dido.font.newRasterizer(14):getGlyphData("g"):getWidth() > 0 then mine = mine + 1 end
end
t.eq("main thread glyphs", mine, 30)
for i = 1, #threads do
	t.eq("thread " .. i .. " glyphs", t.receive(out, 120), 30)
end
for i, thread in ipairs(threads) do
	thread:wait()
	t.eq("thread " .. i .. " error", thread:getError(), nil)
end

t.done()
