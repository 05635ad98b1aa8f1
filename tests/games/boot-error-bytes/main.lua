-- An error whose message is not UTF-8 (a stray byte, a character cut in two)
-- still shows on the error screen; a tap answered "OK" restarts the game,
-- whose second cycle checks what the first one saw.
local t = require("testing")
local fs = dido.filesystem

if fs.exists("seen.lua") then
	local seen = fs.load("seen.lua")()
	t.eq("the error screen was shown", seen.shown, true)
	t.truthy("text drawn at the margin: " .. seen.text .. " light pixels", seen.text > 20)
	t.done()
end

local original = dido.graphics.present
dido.graphics.present = function()
	local shot = t.screenshot("error")
	local text = 0
	for y = 70, 100 do
		for x = 70, 300 do
			local r, g, b = shot:getPixel(x, y)
			if r > 200 and g > 200 and b > 200 then text = text + 1 end
		end
	end
	fs.write("seen.lua", ("return {shown = true, text = %d}"):format(text))
	dido.graphics.present = original
	dido.event.push("touchpressed", 1, 10, 10, 0, 0, 1)
	return original()
end

function dido.load()
	error("bad \255 byte, a cut \195 and an overlong \192\175 one")
end
