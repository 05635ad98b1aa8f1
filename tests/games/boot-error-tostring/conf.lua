-- An error value whose __tostring itself fails, raised where RAISE_IN says:
-- conf, main, load or update. The default error screen must still show.
print("booted")
io.stdout:flush()

local where = os.getenv("RAISE_IN")

function raise_unprintable()
	error(setmetatable({}, {__tostring = function() error("x") end}))
end

-- What the error screen draws is printed once, so the test can read it.
local load_graphics = package.preload["dido.graphics"]
package.preload["dido.graphics"] = function(...)
	local graphics = load_graphics(...)
	local printf, shown = graphics.printf, false
	graphics.printf = function(text, ...)
		if not shown then
			shown = true
			print("screen: " .. tostring(text))
			io.stdout:flush()
		end
		return printf(text, ...)
	end
	return graphics
end

function dido.conf(t)
	t.window.width = 320
	t.window.height = 200
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
	t.modules.joystick = false
	if where == "conf" then
		raise_unprintable()
	end
end
