function dido.conf(t)
	t.window.width = 64
	t.window.height = 48
	require("testing").only(t, "graphics", "window", "image", "math", "timer", "event")
end
