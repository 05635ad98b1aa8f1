function dido.conf(t)
	require("testing").only(t, "font", "image", "thread", "timer", "event")
end
