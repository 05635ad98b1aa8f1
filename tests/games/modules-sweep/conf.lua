function dido.conf(t)
	-- Every module but the window, graphics, video and physics ones (their own sweeps).
	require("testing").only(t, "thread", "timer", "event", "keyboard", "joystick", "mouse", "touch",
		"sound", "system", "audio", "image", "font", "math", "filesystem", "data")
end
