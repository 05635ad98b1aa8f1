-- Calls the functions of the modules that belong to the main thread and the
-- methods of the objects handed over, and reports what each call did.
local objects, out = ...

local calls = {}
local function try(name, fn, ...)
	local ok, err = pcall(fn, ...)
	-- A channel carries flat tables: one line per call.
	calls[#calls + 1] = ("%s\t%s\t%s"):format(name, ok and "ran" or "raised", ok and "" or tostring(err))
end

local modules = {}
for _, name in ipairs({"window", "graphics", "mouse", "keyboard", "touch", "joystick"}) do
	modules[name] = require("dido." .. name)
end
local event = require("dido.event")
local image, canvas = objects.image, objects.canvas

-- First the calls a game would make, with real arguments: before, these
-- replaced the main thread's window under its feet.
try("dido.window.setMode", modules.window.setMode, 200, 150)
try("dido.graphics.newImage", modules.graphics.newImage, objects.pixels)
try("dido.graphics.print", modules.graphics.print, "hello", 1, 1)
try("dido.graphics.setColor", modules.graphics.setColor, 0, 255, 0)
try("Image:refresh", image.refresh, image)
try("Canvas:renderTo", canvas.renderTo, canvas, function() end)
try("dido.mouse.setRelativeMode", modules.mouse.setRelativeMode, true)
try("dido.keyboard.setTextInput", modules.keyboard.setTextInput, true)
try("dido.event.pump", event.pump)
try("dido.event.wait", event.wait)
try("dido.event.clear", event.clear)
try("dido.window.close", modules.window.close)

-- Then every function and method, with no arguments.
for name, m in pairs(modules) do
	for k, fn in pairs(m) do
		if type(fn) == "function" then try("dido." .. name .. "." .. k, fn) end
	end
end
for kind, object in pairs(objects) do
	if kind ~= "pixels" then
		for k, fn in pairs(getmetatable(object)) do
			if type(fn) == "function" and not k:find("^__") and k ~= "type" and k ~= "typeOf" then
				try(object:type() .. ":" .. k, fn, object)
			end
		end
	end
end

out:push(calls)
out:push({image:type(), image:typeOf("Texture")})
out:push(event.push("fromthread", 7))
