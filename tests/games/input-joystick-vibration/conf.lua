function dido.conf(t)
	require("testing").only(t, "event", "joystick", "timer")
	t.identity = "joystick-vibration"
end
