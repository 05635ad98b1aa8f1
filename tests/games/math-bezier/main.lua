-- Bezier curves through dido.math.newBezierCurve.
local t = require("testing")
local m = dido.math

local function approx(a, b)
	if #a ~= #b then return false end
	for i = 1, #a do
		if math.abs(a[i] - b[i]) > 1e-4 then return false end
	end
	return true
end

local function points(curve)
	local out = {}
	for i = 1, curve:getControlPointCount() do
		local x, y = curve:getControlPoint(i)
		out[#out + 1] = x
		out[#out + 1] = y
	end
	return out
end

local corner = m.newBezierCurve({0, 0, 10, 0, 10, 10})
t.eq("type", corner:type(), "BezierCurve")
t.eq("degree", corner:getDegree(), 2)
t.eq("count", corner:getControlPointCount(), 3)
t.eq("from arguments", points(m.newBezierCurve(0, 0, 10, 0, 10, 10)), {0, 0, 10, 0, 10, 10})

t.cases("evaluate", {
	{t = 0, xy = {0, 0}},
	{t = 1, xy = {10, 10}},
	{t = 0.5, xy = {7.5, 2.5}},
	{t = 0.25, xy = {4.375, 0.625}},
}, function(c)
	return {corner:evaluate(c.t)}, c.xy
end)
t.errors("evaluate above 1", function() corner:evaluate(1.5) end, "Invalid evaluation parameter: must be between 0 and 1", true)
t.errors("evaluate below 0", function() corner:evaluate(-0.5) end, "Invalid evaluation parameter: must be between 0 and 1", true)

t.cases("control point indices", {
	{i = 1, xy = {0, 0}}, {i = -3, xy = {0, 0}}, {i = 0, xy = {0, 0}}, {i = 4, xy = {0, 0}},
	{i = 2, xy = {10, 0}}, {i = -1, xy = {10, 10}}, {i = 3.9, xy = {10, 10}}, {i = -7, xy = {10, 10}},
}, function(c)
	return {corner:getControlPoint(c.i)}, c.xy
end)

local edit = m.newBezierCurve({0, 0, 10, 0, 10, 10})
edit:insertControlPoint(5, 5)
t.eq("insert before the last", points(edit), {0, 0, 10, 0, 5, 5, 10, 10})
edit:insertControlPoint(-1, -1, 1)
t.eq("insert first", points(edit), {-1, -1, 0, 0, 10, 0, 5, 5, 10, 10})
edit:removeControlPoint(1)
edit:setControlPoint(-1, 20, 20)
t.eq("remove and set", points(edit), {0, 0, 10, 0, 5, 5, 20, 20})
edit:translate(1, 2)
t.eq("translate", points(edit), {1, 2, 11, 2, 6, 7, 21, 22})
edit:scale(2, 1, 2)
t.eq("scale about a point", points(edit), {1, 2, 21, 2, 11, 12, 41, 42})
local turn = m.newBezierCurve({1, 0, 0, 1})
turn:rotate(math.pi / 2)
t.truthy("rotate", approx(points(turn), {0, 1, -1, 0}))
turn:rotate(math.pi, 1, 1)
t.truthy("rotate about a point", approx(points(turn), {2, 1, 3, 2}))

-- render: 2^k (n - 1) + 1 points from the first control point to the last.
local cubic = m.newBezierCurve({0, 0, 0, 10, 10, 10, 10, 0})
local line = cubic:render()
t.eq("render count", #line, 194)
t.eq("render ends", {line[1], line[2], line[193], line[194]}, {0, 0, 10, 0})
t.eq("render(0)", cubic:render(0), {0, 0, 0, 10, 10, 10, 10, 0})
t.eq("render(2)", #cubic:render(2), 2 * 13)
t.eq("render(2.9) truncates", #cubic:render(2.9), 2 * 13)
t.eq("renderSegment whole", cubic:renderSegment(0, 1), line)
t.eq("renderSegment empty", cubic:renderSegment(0.5, 0.5), {})
t.eq("renderSegment reversed", cubic:renderSegment(1, 0), line)
t.eq("renderSegment half", #cubic:renderSegment(0, 0.5), 2 * 49)
t.eq("renderSegment past the end", #cubic:renderSegment(0.5, 4), 2 * (97 - 48))
t.eq("renderSegment before the start", #cubic:renderSegment(-4, -3), 0)
t.errors("render accuracy too high", function() cubic:render(40) end, "Invalid Bezier curve accuracy", true)
t.errors("renderSegment accuracy too high", function() cubic:renderSegment(0, 1, 1e9) end, "Invalid Bezier curve accuracy", true)

-- Segments and derivatives.
local part = cubic:getSegment(0.25, 0.75)
t.eq("segment type", part:type(), "BezierCurve")
t.truthy("segment starts at 0.25", approx({part:evaluate(0)}, {cubic:evaluate(0.25)}))
t.truthy("segment ends at 0.75", approx({part:evaluate(1)}, {cubic:evaluate(0.75)}))
t.errors("segment t1 = t2", function() cubic:getSegment(0.5, 0.5) end, "Invalid segment parameters: t1 must be smaller than t2", true)
t.errors("segment outside", function() cubic:getSegment(-1, 0.5) end, "Invalid segment parameters: must be between 0 and 1", true)

-- NaN and infinities get the same errors as any other parameter out of range.
local nan, inf = 0 / 0, math.huge
local outside = "Invalid segment parameters: must be between 0 and 1"
t.cases("non-finite parameters", {
	{name = "evaluate NaN", call = function() return cubic:evaluate(nan) end, want = "Invalid evaluation parameter: must be between 0 and 1"},
	{name = "evaluate inf", call = function() return cubic:evaluate(inf) end, want = "Invalid evaluation parameter: must be between 0 and 1"},
	{name = "evaluate -inf", call = function() return cubic:evaluate(-inf) end, want = "Invalid evaluation parameter: must be between 0 and 1"},
	{name = "segment NaN start", call = function() return cubic:getSegment(nan, 0.5) end, want = outside},
	{name = "segment NaN end", call = function() return cubic:getSegment(0.5, nan) end, want = outside},
	{name = "segment NaN both", call = function() return cubic:getSegment(nan, nan) end, want = outside},
	{name = "segment -inf start", call = function() return cubic:getSegment(-inf, 0.5) end, want = outside},
	{name = "segment inf end", call = function() return cubic:getSegment(0.5, inf) end, want = outside},
}, function(c)
	local ok, err = pcall(c.call)
	return ok or err:sub(-#c.want), c.want
end)

local slope = m.newBezierCurve({0, 0, 4, 2}):getDerivative()
t.eq("derivative of a line", points(slope), {4, 2})
t.eq("derivative of a cubic", points(cubic:getDerivative()), {0, 30, 30, 0, 0, -30})
t.errors("derivative of a point", function() slope:getDerivative() end, "Cannot derive a curve of degree < 1.", true)

local one = m.newBezierCurve({3, 4})
for _, name in ipairs({"evaluate", "render", "renderSegment"}) do
	t.errors(name .. " of one point", function() one[name](one, 0, 1) end, "Invalid Bezier curve: Not enough control points.", true)
end

-- An empty curve: indexed operations fail instead of looping, and the first point goes in anywhere.
local empty = m.newBezierCurve({})
t.eq("empty count", empty:getControlPointCount(), 0)
t.eq("empty degree", empty:getDegree(), -1)
for name, call in pairs({
	getControlPoint = function() empty:getControlPoint(1) end,
	setControlPoint = function() empty:setControlPoint(-1, 0, 0) end,
	removeControlPoint = function() empty:removeControlPoint(2) end,
	getSegment = function() empty:getSegment(0.1, 0.2) end,
	render = function() empty:render() end,
}) do
	t.errors("empty " .. name, call, "Invalid Bezier curve: Not enough control points.", true)
end
empty:insertControlPoint(1, 2, 5)
empty:insertControlPoint(3, 4)
t.eq("inserts into an empty curve", points(empty), {3, 4, 1, 2})

t.errors("odd coordinate count", function() m.newBezierCurve({1, 2, 3}) end, "number expected, got nil", true)
t.errors("not a curve", function() cubic.render({}) end, "BezierCurve expected", true)

t.done()
