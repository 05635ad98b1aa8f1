-- Bindings that read a list from a table must not trust its length: it is only
-- a border, and a table of a few keys spread out by doubling has one in the
-- hundreds of millions. Each call below must end in a clean error, or a defined
-- result, without asking for gigabytes on the way.
local t = require("testing")
local g = dido.graphics

-- 1 to 16, then 17, 34, 68, ...: 42 keys, a length of 17 * 2^25. Keys 1..17 hold
-- value(i), the spread-out ones value(k) too; 18 is the first hole.
local function sparse(value)
	local list = require("table.new")(16, 32)
	for i = 1, 16 do list[i] = value(i) end
	local k = 17
	while k <= 17 * 2 ^ 25 do list[k] = value(k); k = k * 2 end
	assert(#list == 17 * 2 ^ 25)
	return list
end

local numbers = sparse(function(i) return i end)
local vertices = sparse(function(i) return {i, i * 2} end)

local world = dido.physics.newWorld()
local body = dido.physics.newBody(world, 0, 0, "dynamic")
local fixture = dido.physics.newFixture(body, dido.physics.newCircleShape(4))

t.frames({function()
	local mesh = g.newMesh(3)
	local before = g.getStats().drawcalls

	-- error: a pattern the error must match; ok: the call returns.
	t.cases("a sparse table", {
		{name = "math.triangulate", call = function() dido.math.triangulate(numbers) end, error = "number expected, got nil"},
		{name = "math.isConvex", call = function() dido.math.isConvex(numbers) end, error = "number expected, got nil"},
		{name = "mouse.isDown", call = function() dido.mouse.isDown(numbers) end, error = "number expected, got nil"},
		{name = "keyboard.isDown", call = function() dido.keyboard.isDown(numbers) end, error = "string expected, got nil"},
		{name = "keyboard.isScancodeDown", call = function() dido.keyboard.isScancodeDown(numbers) end, error = "string expected, got nil"},
		{name = "physics.newPolygonShape", call = function() dido.physics.newPolygonShape(numbers) end, error = "number expected, got nil"},
		-- Non-numbers read as 0 here, so the list ends at the first hole (18).
		{name = "physics.newChainShape", call = function() dido.physics.newChainShape(false, numbers) end, error = "multiple of two"},
		{name = "Fixture:setCategory", call = function() fixture:setCategory(numbers) end, error = "Values must be in range 1-16."},
		{name = "window.showMessageBox", call = function() dido.window.showMessageBox("t", "m", numbers) end, error = "string expected, got nil"},
		{name = "graphics.newMesh", call = function() g.newMesh(vertices) end, error = "table of tables"},
		{name = "graphics.newMesh with a format", call = function() g.newMesh({{"VertexPosition", "float", 2}}, vertices) end, error = "table expected, got nil"},
		{name = "Mesh:setVertexMap", call = function() mesh:setVertexMap(numbers) end, error = "number expected, got nil"},
		{name = "graphics.line", call = function() g.line(numbers) end, error = "multiple of two"},
		{name = "graphics.polygon", call = function() g.polygon("fill", numbers) end, error = "multiple of two"},
		{name = "graphics.points", call = function() g.points(numbers) end, error = "multiple of two"},
		{name = "graphics.points, coloured", call = function() g.points(vertices) end, ok = true},
		{name = "graphics.discard", call = function() g.discard(numbers) end, ok = true},
		{name = "a channel", call = function() dido.thread.getChannel("sparse"):push(numbers) end, ok = true},
	}, function(case)
		local ok, err = pcall(case.call)
		if case.ok then return ok and "ok" or tostring(err), "ok" end
		return not ok and tostring(err):find(case.error, 1, true) ~= nil, true
	end)

	-- The coloured points up to the first hole were drawn, in one call.
	t.eq("coloured points drawn", g.getStats().drawcalls - before, 1)
	local copy = dido.thread.getChannel("sparse"):pop()
	local count = 0
	for _ in pairs(copy) do count = count + 1 end
	t.eq("the channel's copy holds the 42 keys", count, 42)

	-- A hole inside a list of plain coordinates ends it there.
	t.errors("a hole ends a line", function() g.line({0, 0, 8, 8, 4, nil, 4, 4}) end, "multiple of two", true)
	t.ok("a sequence still draws", function() g.line({0, 0, 8, 8, 16, 0}) end)
	-- Each coloured point is a table; anything else is an error, not a read through it.
	t.errors("a coloured point that is no table", function() g.points({{1, 1}, 5}) end, "table of tables", true)
end})
