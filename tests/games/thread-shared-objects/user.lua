-- One of the threads sharing an object: uses it the way its kind allows and
-- reports what it saw.
local kind, object, rounds, id, out = ...
require("dido.font")
require("dido.math")
require("dido.physics")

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

elseif kind == "file" then
	-- Only the File's own refusals may come out of a call.
	local refusals = {
		"File is not opened for reading.",
		"File needs to stay in read mode.",
		"Could not read file",
		"Could not open file.",
	}
	local function refused(message)
		for _, r in ipairs(refusals) do
			if tostring(message):find(r, 1, true) then return true end
		end
		return false
	end
	local strays = {}
	local function whole(line)
		if line and not line:match("^line %d+ of the shared file$") then strays[#strays + 1] = line end
	end
	for i = 1, rounds do
		object:open("r")
		local ok, data = pcall(object.read, object, 27)
		if not ok and not refused(data) then error(data) end
		object:seek((i * 27) % 1000)
		object:tell()
		object:isEOF()
		local ok2, err = pcall(function()
			local n = 0
			for line in object:lines() do
				whole(line)
				n = n + 1
				if n == 20 then break end
			end
		end)
		if not ok2 and not refused(err) then error(err) end
		object:getSize()
		if i % 3 == id % 3 then object:close() end
	end
	report.strays = strays

elseif kind == "world" then
	local world = dido.physics.newWorld(0, 200)
	local contacts = 0
	world:setCallbacks(function() contacts = contacts + 1 end)
	local ground = dido.physics.newBody(world, 0, 100, "static")
	dido.physics.newFixture(ground, dido.physics.newRectangleShape(400, 10))
	local boxes = {}
	for step = 1, rounds do
		if step % 4 == 1 then
			local box = dido.physics.newBody(world, (step % 9) * 12, 0, "dynamic")
			dido.physics.newFixture(box, dido.physics.newRectangleShape(8, 8))
			boxes[#boxes + 1] = box
		end
		world:update(1 / 30)
		if step % 10 == 0 then
			for _, contact in ipairs(world:getContactList()) do contact:isTouching() end
			table.remove(boxes, 1):destroy()
		end
	end
	world:destroy()
	report.contacts = contacts
end

out:push(report)
