-- Random generators: the reference sequence (tools/math_reference.py), seeds,
-- saved states, normal pairs and the integer forms.
local t = require("testing")
local m = dido.math

local DEFAULT_LOW, DEFAULT_HIGH = 0xCBBF7A44, 0x0139408D

local sequence = {
	{random = 0.6898038668572679, state = "0xaddac4a81d09e11a"},
	{random = 0.516258059453453, state = "0xa57f0973f0691d6f"},
	{random = 0.6152987321478487, state = "0xa3bbf2a0ec284d6d"},
	{random = 0.4425725311738293, state = "0x9c3d841393960feb"},
	{random = 0.6154683460807814, state = "0x0b9119a7b68c0253"},
}

local function draws(rng, n)
	local out = {}
	for i = 1, n do out[i] = rng:random() end
	return out
end

-- A new generator starts at the default seed.
local fresh = m.newRandomGenerator()
t.eq("type", fresh:type(), "RandomGenerator")
t.eq("new state", fresh:getState(), "0x0c2ea4bab1fa6908")
t.eq("new seed", {fresh:getSeed()}, {DEFAULT_LOW, DEFAULT_HIGH})
t.cases("reference sequence", sequence, function(c)
	return {fresh:_random(), fresh:getState()}, {c.random, c.state}
end)

local same = m.newRandomGenerator(DEFAULT_LOW, DEFAULT_HIGH)
t.eq("default seed by halves", draws(same, 5), {sequence[1].random, sequence[2].random, sequence[3].random, sequence[4].random, sequence[5].random})

t.cases("seeds", {
	{name = "5", args = {5}, seed = {5, 0}, state = "0xcaf5148d95ea2900", first = 0.9251227474792827},
	{name = "0", args = {0}, seed = {0, 0}, state = "0x77cfa1eef01bca90", first = 0.21625054267112162},
	{name = "2^53", args = {2^53}, seed = {0, 2^21}, state = "0x6237df27b416b76b", first = 0.8826914860599748},
	{name = "halves", args = {0x9abcdef0, 0x12345678}, seed = {0x9abcdef0, 0x12345678}, state = "0xe8e8981fd9f20f7f", first = 0.8333209427996022},
	{name = "hashes to zero", args = {4292870143, 2147482623}, seed = {4292870143, 2147482623}, state = "0x77cfa1eef01bca90", first = 0.21625054267112162},
	{name = "-3 saturates to 0", args = {-3}, seed = {0, 0}, state = "0x77cfa1eef01bca90", first = 0.21625054267112162},
	{name = "fraction truncates", args = {5.9}, seed = {5, 0}, state = "0xcaf5148d95ea2900", first = 0.9251227474792827},
	{name = "halves saturate", args = {-1, 2^40}, seed = {0, 4294967295}},
	{name = "2^70 saturates", args = {2^70}, seed = {4294967295, 4294967295}},
}, function(c)
	local rng = m.newRandomGenerator(unpack(c.args))
	local got = {seed = {rng:getSeed()}, state = c.state and rng:getState(), first = c.state and rng:random()}
	return got, {seed = c.seed, state = c.state, first = c.first}
end)

local reseeded = m.newRandomGenerator()
reseeded:setSeed(5)
t.eq("setSeed(5)", {reseeded:getSeed()}, {5, 0})
t.eq("setSeed(5) state", reseeded:getState(), "0xcaf5148d95ea2900")

for _, bad in ipairs({0/0, math.huge, -math.huge}) do
	t.errors("setSeed " .. tostring(bad), function() reseeded:setSeed(bad) end, "invalid random seed", true)
	t.errors("setSeed high " .. tostring(bad), function() reseeded:setSeed(1, bad) end, "invalid random seed", true)
	t.errors("newRandomGenerator " .. tostring(bad), function() m.newRandomGenerator(bad) end, "invalid random seed", true)
end
t.errors("setSeed string", function() reseeded:setSeed("five") end, "number expected", true)

-- Saved states restore the sequence exactly.
local rng = m.newRandomGenerator(12345)
rng:random()
local saved = rng:getState()
local ahead = draws(rng, 4)
rng:setState(saved)
t.eq("state round trip", draws(rng, 4), ahead)
t.eq("state text shape", saved:match("^0x%x%x%x%x%x%x%x%x%x%x%x%x%x%x%x%x$") ~= nil, true)

t.cases("bad states", {"0X1234", "0x", "1234", "0x12g", "", "0x-1"}, function(text)
	local before = rng:getState()
	local ok, err = pcall(rng.setState, rng, text)
	return {ok, tostring(err):find("Invalid random state: " .. text, 1, true) ~= nil, rng:getState()}, {false, true, before}
end)

local zero = m.newRandomGenerator()
zero:setState("0x0")
t.eq("zero state", draws(zero, 3), {0, 0, 0})

-- Normal draws come in pairs: the second is the cached partner.
local n = m.newRandomGenerator()
t.near("normal 1", n:randomNormal(), 0.15602818920749564, 1e-15)
t.near("normal 2 (cached)", n:randomNormal(), -1.522089416620753, 1e-15)
t.near("normal stddev 2", n:randomNormal(2), -0.9759926901330775, 1e-15)
t.near("cached scaled by its own call", n:randomNormal(10), -12.932269384293127, 1e-13)
local mean = m.newRandomGenerator()
t.near("mean", mean:randomNormal(1, 100), 100.15602818920749564, 1e-12)

-- Integer forms.
local ints = m.newRandomGenerator(99)
local inrange = {max = true, minmax = true, negative = true}
local seen3, seen510 = {}, {}
for _ = 1, 2000 do
	local a = ints:random(3)
	if a < 1 or a > 3 or a % 1 ~= 0 then inrange.max = false end
	seen3[a] = true
	local b = ints:random(5, 10)
	if b < 5 or b > 10 or b % 1 ~= 0 then inrange.minmax = false end
	seen510[b] = true
	local c = ints:random(-4, -2)
	if c < -4 or c > -2 then inrange.negative = false end
end
t.eq("integer ranges", inrange, {max = true, minmax = true, negative = true})
t.eq("every value of 1..3 drawn", seen3, {true, true, true})
t.eq("every value of 5..10 drawn", seen510, {[5] = true, [6] = true, [7] = true, [8] = true, [9] = true, [10] = true})

-- The largest output rounds to exactly 1: the integer forms still stay in range.
local top = m.newRandomGenerator()
top:setState("0xa8d395be4b19cce8")
t.eq("draw of one", top:_random(), 1)
top:setState("0xa8d395be4b19cce8")
t.eq("random(3) at one", top:random(3), 3)
top:setState("0xa8d395be4b19cce8")
t.eq("random(5, 10) at one", top:random(5, 10), 10)
top:setState("0xa8d395be4b19cce8")
t.eq("random(1, 2^40) at one", top:random(1, 2^40), 2^40)
top:setState("0xa8d395be4b19cce8")
t.eq("random() at one", top:random(), 1)

-- Bound errors point at the caller's line.
t.errors("string low", function() ints:random("a", 3) end, "main.lua:%d+: bad argument #1 to 'random' %(number expected%)")
t.errors("string max", function() ints:random("a") end, "bad argument #1 to 'random' (number expected)", true)
t.errors("table high", function() ints:random(1, {}) end, "main.lua:%d+: bad argument #2 to 'random' %(number expected%)")
t.errors("dido.math.random bound", function() m.random(1, {}) end, "main.lua:%d+: bad argument #2 to 'random' %(number expected%)")
t.errors("not a generator", function() ints.randomNormal({}) end, "RandomGenerator expected", true)

-- The module's generator behind dido.math.random and friends.
m.setRandomSeed(5)
t.eq("module seed", {m.getRandomSeed()}, {5, 0})
t.eq("module state", m.getRandomState(), "0xcaf5148d95ea2900")
t.eq("module random", m.random(), 0.9251227474792827)
local own = m._getRandomGenerator()
t.eq("same generator", own:getState(), m.getRandomState())
t.eq("one proxy", own, m._getRandomGenerator())
m.setRandomState("0x0c2ea4bab1fa6908")
t.eq("module setState", m.random(), sequence[1].random)
t.truthy("module random(3)", m.random(3) >= 1)
t.eq("module randomNormal", type(m.randomNormal(2, 1)), "number")
t.errors("module bad state", function() m.setRandomState("0X1") end, "Invalid random state: 0X1", true)

-- Drawing is not slowed down by the compiler being off: the chunk's Lua method serves.
t.eq("jit off", jit.status(), false)
t.eq("random is the chunk's", debug.getinfo(own.random).what, "Lua")
t.eq("noise is native", debug.getinfo(m.noise).what, "C")

t.done()
