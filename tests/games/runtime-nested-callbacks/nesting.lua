-- Every engine call that runs a script's function, made again from inside
-- that function without end. Each must stop with a plain Lua error once the
-- calls nest too deep, whatever thread runs them, and leave the engine usable:
-- the same nesting made again reaches the same depth.
local p = dido.physics or require("dido.physics")
local image = dido.image or require("dido.image")
local thread = dido.thread or require("dido.thread")
local fs = dido.filesystem

local nesting = {}

local function lone()
	local w = p.newWorld(0, 0)
	p.newFixture(p.newBody(w, 0, 0, "dynamic"), p.newCircleShape(5))
	return w
end
local world = lone()

-- A fresh world with two overlapping circles; set(world, f) installs f, and
-- the first step (or, for the end callback, destroying a circle) calls it.
local function touching(set, f, ending)
	local w = p.newWorld(0, 0)
	p.newFixture(p.newBody(w, 0, 0, "dynamic"), p.newCircleShape(5))
	local b = p.newBody(w, 6, 0, "dynamic")
	p.newFixture(b, p.newCircleShape(5))
	set(w, f)
	w:update(1 / 60)
	if ending then b:destroy() end
end

-- t[key] is value while f runs.
local function replacing(t, key, value, f)
	local old = t[key]
	t[key] = value
	local ok, err = pcall(f)
	t[key] = old
	if not ok then error(err, 0) end
end

local channel = thread.newChannel()
local pixels = image.newImageData(1, 1)

-- run(again) makes one engine call whose callback calls again(); calls says
-- how many engine calls into Lua each level nests (mapPixel runs its function
-- inside a locked call of its own).
nesting.kinds = {
	{name = "queryBoundingBox", run = function(again)
		world:queryBoundingBox(-10, -10, 10, 10, function() again() return true end)
	end},
	{name = "rayCast", run = function(again)
		world:rayCast(-100, 0, 100, 0, function() again() return 1 end)
	end},
	{name = "beginContact", run = function(again)
		touching(function(w, f) w:setCallbacks(f) end, again)
	end},
	{name = "endContact", run = function(again)
		touching(function(w, f) w:setCallbacks(nil, f) end, again, true)
	end},
	{name = "preSolve", run = function(again)
		touching(function(w, f) w:setCallbacks(nil, nil, f) end, again)
	end},
	{name = "postSolve", run = function(again)
		touching(function(w, f) w:setCallbacks(nil, nil, nil, f) end, again)
	end},
	{name = "contact filter", run = function(again)
		touching(function(w, f) w:setContactFilter(f) end, function() again() return true end)
	end},
	{name = "Channel:performAtomic", run = function(again)
		channel:performAtomic(again)
	end},
	{name = "ImageData:mapPixel", calls = 2, run = function(again)
		pixels:mapPixel(function(x, y, r, g, b, a) again() return r, g, b, a end)
	end},
	{name = "ImageData:encode writing through dido.filesystem.write", run = function(again)
		replacing(fs, "write", function() again() return true end, function()
			pixels:encode("png", "nested.png")
		end)
	end},
	{name = "an argument converted by dido.filesystem.newFileData", run = function(again)
		replacing(fs, "newFileData", function() again() end, function()
			thread.newThread("nested.lua")
		end)
	end},
	-- A type error asks the value's own "type" metamethod for its name; the
	-- deepest one gets none and names the Lua type instead.
	{name = "a type error's type metamethod", err = "Data expected, got userdata", run = function(again)
		local u = newproxy(true)
		getmetatable(u).type = function() again() end
		thread.newThread(u)
	end},
}

-- The modules of the main thread, last: a Lua thread runs the kinds above.
local g = dido.graphics
if g and g.stencil then
	local canvas = g.newCanvas(4, 4)
	local main = {
		{name = "dido.graphics.stencil", run = function(again)
			g.stencil(again)
		end},
		{name = "Canvas:renderTo", run = function(again)
			canvas:renderTo(again)
		end},
		{name = "newShader asking dido.filesystem.isFile", run = function(again)
			replacing(fs, "isFile", function() again() return false end, function()
				g.newShader("nested.glsl")
			end)
		end},
	}
	for _, kind in ipairs(main) do
		kind.main = true
		nesting.kinds[#nesting.kinds + 1] = kind
	end
end
if dido.joystick then
	nesting.kinds[#nesting.kinds + 1] = {name = "saveGamepadMappings writing through dido.filesystem.write",
		main = true, run = function(again)
			replacing(fs, "write", function() again() return true end, function()
				dido.joystick.saveGamepadMappings("nested.txt")
			end)
		end}
end

-- How deep run(again) got, and the error it ended with.
local function nest(run)
	local depth = 0
	local function again()
		depth = depth + 1
		run(again)
	end
	local ok, err = pcall(run, again)
	return depth, ok and "no error" or tostring(err)
end

-- One record per kind: the depth reached, the error, and the depth of the
-- same nesting made again.
function nesting.run()
	local results = {}
	for _, kind in ipairs(nesting.kinds) do
		local depth, err = nest(kind.run)
		local again = nest(kind.run)
		results[#results + 1] = {name = kind.name, depth = depth, err = err, again = again}
	end
	return results
end

-- A few levels of different callbacks, as a game may nest them, run through.
function nesting.shallow()
	local reached = {}
	touching(function(w, f) w:setCallbacks(f) end, function()
		world:queryBoundingBox(-10, -10, 10, 10, function()
			world:rayCast(-100, 0, 100, 0, function()
				channel:performAtomic(function()
					pixels:mapPixel(function(x, y, r, g, b, a)
						reached[#reached + 1] = "mapPixel"
						return r, g, b, a
					end)
					reached[#reached + 1] = "performAtomic"
				end)
				reached[#reached + 1] = "rayCast"
				return 1
			end)
			reached[#reached + 1] = "query"
			return true
		end)
		reached[#reached + 1] = "beginContact"
	end)
	return reached
end

return nesting
