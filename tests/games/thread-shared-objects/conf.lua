function dido.conf(t)
	require("testing").only(t, "event", "timer", "thread", "font", "image", "math", "physics")
end
