-- Sizes a script may legally ask for but no machine of this size can hold:
-- each is refused with the out-of-memory error, and the object asked to
-- grow keeps what it had.
local t = require("testing")
local g = dido.graphics

local function physicalMemory()
	local file = io.open("/proc/meminfo")
	local text = file and file:read("*a") or ""
	if file then file:close() end
	return (tonumber(text:match("MemTotal:%s*(%d+) kB")) or 0) * 1024
end
local PHYSICAL = physicalMemory()
t.truthy("the machine's memory is known", PHYSICAL > 0)

local image = g.newImage(dido.image.newImageData(2, 2))
local ps = g.newParticleSystem(image, 10)
ps:setEmissionRate(0)
ps:emit(3)
local batch = g.newSpriteBatch(image, 10)
batch:add(0, 0)

-- A wide vertex: four attributes of four floats, 64 bytes.
local wide = {}
for i = 1, 4 do wide[i] = {"Attribute" .. i, "float", 4} end

-- bytes: what the object must hold at the least; a case runs only on a
-- machine that could not give that. A particle holds four 20-byte vertices
-- and a pool entry of over 100 bytes.
local CASES = {
	{name = "particle system", bytes = 150000000 * (80 + 100), err = "Out of memory",
		f = function() return g.newParticleSystem(image, 150000000) end},
	{name = "particle buffer", bytes = 150000000 * (80 + 100), err = "Out of memory",
		f = function() ps:setBufferSize(150000000) end,
		kept = function() return {ps:getBufferSize(), ps:getCount()} end, want = {10, 3}},
	-- Each sprite is held twice: in the batch's copy and in the GL buffer.
	{name = "sprite batch", bytes = 178956970 * 80 * 2, err = "Out of memory.",
		f = function() return g.newSpriteBatch(image, 178956970) end},
	{name = "sprite batch buffer", bytes = 178956970 * 80 * 2, err = "Out of memory.",
		f = function() batch:setBufferSize(178956970) end,
		kept = function() return {batch:getBufferSize(), batch:getCount()} end, want = {10, 1}},
	{name = "mesh", bytes = (2 ^ 31 - 1) * 64, err = "Out of memory.",
		f = function() return g.newMesh(wide, 2 ^ 31 - 1) end},
}

local ran = 0
for _, case in ipairs(CASES) do
	if case.bytes > PHYSICAL then
		ran = ran + 1
		t.errors(case.name .. " is refused", case.f, case.err, true)
		if case.kept then t.eq(case.name .. " keeps what it had", case.kept(), case.want) end
	else
		print(("skipped %s: %d bytes fit in this machine's %d"):format(case.name, case.bytes, PHYSICAL))
	end
end
t.truthy("some sizes are past this machine's memory", ran > 0)

-- The objects that were asked to grow still work.
ps:setEmissionRate(100)
ps:update(0.05)
t.truthy("the particle system still emits", ps:getCount() > 3)
t.eq("the sprite batch still adds", batch:add(1, 1), 2)

t.done()
