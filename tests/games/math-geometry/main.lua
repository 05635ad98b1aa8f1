-- Triangulation, convexity, gamma conversion and noise through dido.math.
local t = require("testing")
local m = dido.math

local function ccw(tri)
	return (tri[3] - tri[1]) * (tri[6] - tri[2]) - (tri[5] - tri[1]) * (tri[4] - tri[2]) >= 0
end

t.cases("triangulate", {
	{name = "square cw", poly = {0, 0, 0, 10, 10, 10, 10, 0}, tris = {{10, 10, 0, 10, 0, 0}, {10, 10, 0, 0, 10, 0}}},
	{name = "three collinear", poly = {0, 0, 1, 1, 2, 2}, tris = {{0, 0, 1, 1, 2, 2}}},
	{name = "triangle as arguments", args = {0, 0, 4, 0, 0, 3}, tris = {{0, 0, 4, 0, 0, 3}}},
	{name = "square as arguments", args = {0, 0, 0, 10, 10, 10, 10, 0}, tris = {{10, 10, 0, 10, 0, 0}, {10, 10, 0, 0, 10, 0}}},
}, function(c)
	if c.poly then return m.triangulate(c.poly), c.tris end
	return m.triangulate(unpack(c.args)), c.tris
end)

t.cases("triangulations are ccw and complete", {
	{0, 0, 10, 0, 10, 10, 0, 10},
	{0, 0, 0, 10, 10, 10, 10, 0},
	{0, 0, 10, 0, 10, 10, 5, 3, 0, 10},
	{0, 0, 4, 0, 4, 1, 1, 1, 1, 3, 4, 3, 4, 4, 0, 4},
}, function(poly)
	local tris = m.triangulate(poly)
	local allccw = true
	for _, tri in ipairs(tris) do allccw = allccw and ccw(tri) end
	return {#tris, allccw}, {#poly / 2 - 2, true}
end)

t.errors("two points", function() m.triangulate({0, 0, 1, 1}) end, "Need at least 3 vertices to triangulate", true)
t.errors("nothing", function() m.triangulate({}) end, "Need at least 3 vertices to triangulate", true)
t.errors("self-intersecting", function() m.triangulate({4, 1, 4, 3, 0, 1, 0, 3, 1, 0}) end, "Cannot triangulate polygon.", true)
t.errors("odd count in a table", function() m.triangulate({0, 0, 1, 1, 2}) end, "number expected, got nil", true)
t.errors("odd count as arguments", function() m.triangulate(0, 0, 1, 1, 2) end, "bad argument #6 to 'triangulate' (number expected, got no value)", true)
t.errors("not a number", function() m.isConvex({0, 0, "x", 1, 2, 2}) end, "number expected", true)
t.errors("isConvex odd count", function() m.isConvex(0, 0, 1, 1, 2, 2, 3) end, "bad argument #8 to 'isConvex'", true)

t.cases("isConvex", {
	{name = "two points", poly = {0, 0, 1, 1}, convex = false},
	{name = "square ccw", poly = {0, 0, 10, 0, 10, 10, 0, 10}, convex = true},
	{name = "square cw", poly = {0, 0, 0, 10, 10, 10, 10, 0}, convex = true},
	{name = "collinear corner", poly = {0, 0, 5, 0, 10, 0, 10, 10, 0, 10}, convex = true},
	{name = "dart", poly = {0, 0, 10, 0, 10, 10, 5, 3, 0, 10}, convex = false},
	-- The turn at the last point is straight; the notch still makes it concave.
	{name = "notch behind a straight last turn", poly = {0, 0, 4, 0, 4, 4, 2, 2, 0, 4, 0, 2}, convex = false},
	{name = "pentagram", poly = {10, 0, -8.09, 5.88, 3.09, -9.51, 3.09, 9.51, -8.09, -5.88}, convex = false},
}, function(c)
	return m.isConvex(c.poly), c.convex
end)
t.eq("isConvex arguments", m.isConvex(0, 0, 10, 0, 10, 10, 0, 10), true)

-- Gamma: components in 0..255, alpha passes through.
local function linear(c)
	c = c / 255
	if c <= 0.04045 then return c / 12.92 * 255 end
	return ((c + 0.055) / 1.055) ^ 2.4 * 255
end

t.eq("white with alpha", {m.gammaToLinear(255, 255, 255, 128)}, {255, 255, 255, 128})
t.eq("table form", {m.gammaToLinear({0, 255})}, {0, 255})
t.eq("five components read four", select("#", m.linearToGamma(1, 2, 3, 4, 5)), 4)
t.eq("one component", select("#", m.gammaToLinear(100)), 1)
t.cases("gammaToLinear", {{10}, {50}, {128}, {200}, {254}}, function(c)
	return math.abs(m.gammaToLinear(c[1]) - linear(c[1])) < 1e-3, true
end)
t.cases("round trip", {{1}, {10}, {50}, {128}, {200}, {254}}, function(c)
	return math.abs(m.linearToGamma(m.gammaToLinear(c[1])) - c[1]) < 1e-3, true
end)
t.errors("empty table", function() m.gammaToLinear({}) end, "bad argument #1 to 'gammaToLinear' (number expected, got table)", true)
t.errors("no argument", function() m.linearToGamma() end, "bad argument #1 to 'linearToGamma' (number expected, got no value)", true)
t.errors("string in table", function() m.linearToGamma({1, "x"}) end, "number expected", true)

-- Noise: 1 to 4 dimensions, values in 0..1.
t.eq("origin 1d", m.noise(0), 0.5)
t.eq("origin 2d", m.noise(0, 0), 0.5)
t.eq("lattice 3d", m.noise(1, 2, 3), 0.5)
t.eq("lattice 4d", m.noise(1, 2, 3, 4), 0.5)
t.eq("five arguments use four", m.noise(0.3, 0.6, 0.9, 1.2, 99), m.noise(0.3, 0.6, 0.9, 1.2))
t.errors("no argument", function() m.noise() end, "bad argument #1 to 'noise' (number expected, got no value)", true)
t.errors("string", function() m.noise(1, "y") end, "bad argument #2 to 'noise'", true)

local inside, varied = true, {}
for i = 1, 2000 do
	local x, y, z, w = i * 0.173, i * 0.311, i * 0.057, i * 0.093
	for d, v in ipairs({m.noise(x), m.noise(x, y), m.noise(x, y, z), m.noise(x, y, z, w)}) do
		if v < 0 or v > 1 then inside = false end
		varied[d] = varied[d] or {lo = 1, hi = 0}
		varied[d].lo = math.min(varied[d].lo, v)
		varied[d].hi = math.max(varied[d].hi, v)
	end
end
t.truthy("noise stays in 0..1", inside)
for d = 1, 4 do
	t.truthy("noise " .. d .. "d spreads", varied[d].lo < 0.25 and varied[d].hi > 0.75)
end
t.truthy("noise is smooth", math.abs(m.noise(3.3, 1.1) - m.noise(3.3001, 1.1)) < 0.01)

t.done()
