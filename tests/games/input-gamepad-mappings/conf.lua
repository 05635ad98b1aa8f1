function dido.conf(t)
	require("testing").only(t, "event", "joystick", "timer")
	t.identity = "gamepad-mappings"
	t.accelerometerjoystick = false
end
