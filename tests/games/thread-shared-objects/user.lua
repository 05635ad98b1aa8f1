-- One of the threads sharing an object: uses it the way its kind allows and
-- reports what it saw.
local kind, object, rounds, id, out = ...
require("dido.font")
require("dido.math")

local report = {id = id}

if kind == "rasterizer" then
	local widths = 0
	for round = 1, rounds do
		for c = 32, 126 do
			widths = widths + object:getGlyphData(c):getWidth()
			object:hasGlyphs("Shared glyphs")
			object:getGlyphCount()
		end
	end
	report.widths = widths

elseif kind == "bezier" then
	local finite = true
	local function check(x, y)
		if x ~= x or y ~= y or x == math.huge or y == math.huge then finite = false end
	end
	for i = 1, rounds do
		object:insertControlPoint(id, i, 2)
		check(object:evaluate((i % 10) / 10))
		local polyline = object:render(3)
		check(polyline[1], polyline[#polyline])
		check(object:getControlPoint(-1))
		object:setControlPoint(2, id, id)
		object:translate(1, -1)
		object:translate(-1, 1)
		if i % 7 == 0 then object:getDerivative():getControlPointCount() end
		if i % 5 == 0 then object:getSegment(0.25, 0.75) end
		object:removeControlPoint(2)
	end
	report.finite = finite

elseif kind == "random" then
	local inrange = true
	for i = 1, rounds do
		local v = object:random()
		if not (v >= 0 and v <= 1) then inrange = false end
		local n = object:random(3, 7)
		if n < 3 or n > 8 then inrange = false end
		local g = object:randomNormal(2, 1)
		if g ~= g then inrange = false end
		if i % 100 == 0 then object:setState(object:getState()) end
		if i % 250 == 0 then object:setSeed(i, id) end
	end
	report.inrange = inrange
end

out:push(report)
