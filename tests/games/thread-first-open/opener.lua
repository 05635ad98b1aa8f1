-- Waits for the word, then opens every module in its own order and uses each
-- once. A runner with a next one lets it go as its state closes, just before
-- the module proxies are collected (the newest userdata goes first).
local index, ready, go, out, nextgo = ...

local uses = {
	font = function(m) return m.newTrueTypeRasterizer(12):getGlyphCount() > 0 end,
	image = function(m) return m.newImageData(2, 3):getHeight() == 3 end,
	math = function(m) return m.isConvex({0, 0, 1, 0, 0, 1}) end,
	sound = function(m) return m.newSoundData(16, 44100, 16, 1):getSampleCount() == 16 end,
	-- The module alone: physics objects belong to the main thread.
	physics = function(m) return m.getMeter() == 30 end,
}
local names = {"font", "image", "math", "sound", "physics"}

ready:push(index)
go:demand()
local ok, err = pcall(function()
	for i = 0, #names - 1 do
		local name = names[(index + i) % #names + 1]
		assert(uses[name](require("dido." .. name)), name .. " gave a wrong answer")
	end
end)
out:push(ok and "ok" or tostring(err))
if nextgo then
	local handoff = newproxy(true)
	getmetatable(handoff).__gc = function() nextgo:push(true) end
	-- A global, so only the state's close collects it.
	keep = handoff
end
