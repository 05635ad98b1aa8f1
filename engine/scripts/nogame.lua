-- The screen shown when no game was found.

local dido = require("dido")

function dido.nogame()
	function dido.conf(t)
		t.title = "DIDO " .. dido._version .. " (" .. dido._version_codename .. ")"
		t.gammacorrect = true
		t.modules.audio = false
		t.modules.sound = false
		t.modules.physics = false
		t.modules.joystick = false
		t.window.resizable = true
		t.window.highdpi = true
		if dido._os == "iOS" then
			t.window.borderless = true
		end
	end

	function dido.load()
		-- Without a window and text on it there is nothing to show: say so and leave.
		if not dido.graphics or not dido.graphics.printf or not dido.window then
			print("No game found. Give a game folder or a .dido archive on the command line,")
			print("or put a .dido archive in the bundle folder.")
			os.exit(1, true)
		end
	end
end

return dido.nogame
