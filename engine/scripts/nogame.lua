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
		-- The drawn screen is not part of this build: say so and leave.
		print("No game found. Give a game folder or a .dido archive on the command line,")
		print("or put a .dido archive in the bundle folder.")
		os.exit(1, true)
	end
end

return dido.nogame
