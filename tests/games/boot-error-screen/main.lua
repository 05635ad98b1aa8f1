-- The default error screen: an error in dido.draw shows its text on the blue
-- ground; a tap answered "OK" restarts the game, whose second cycle checks
-- what the first one saw.
local t = require("testing")
local fs = dido.filesystem

if fs.exists("seen.lua") then
	local seen = fs.load("seen.lua")()
	t.eq("the game restarted after the error screen", true, true)
	t.color("the error screen's background", seen.ground, {89, 157, 220, 255})
	t.truthy("text drawn at the margin: " .. seen.text .. " light pixels", seen.text > 20)
	t.eq("nothing drawn above the margin", seen.above, 0)
	t.done()
end

local original = dido.graphics.present
local shown = false

function dido.draw()
	dido.graphics.present = function()
		if not shown then
			shown = true
			local shot = t.screenshot("error")
			local function light(x, y)
				local r, g, b = shot:getPixel(x, y)
				return r > 200 and g > 200 and b > 200
			end
			local text, above = 0, 0
			for y = 70, 100 do
				for x = 70, 300 do
					if light(x, y) then text = text + 1 end
				end
			end
			for y = 0, 60 do
				for x = 0, 319 do
					if light(x, y) then above = above + 1 end
				end
			end
			local r, g, b, a = shot:getPixel(5, 190)
			fs.write("seen.lua", ("return {ground = {%d, %d, %d, %d}, text = %d, above = %d}")
				:format(r, g, b, a, text, above))
			dido.event.push("touchpressed", 1, 10, 10, 0, 0, 1)
		end
		return original()
	end
	error("boom in draw")
end
