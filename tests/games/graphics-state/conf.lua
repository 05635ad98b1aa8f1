function dido.conf(t)
	require("testing").only(t, "graphics", "image", "math", "timer", "event")
end
