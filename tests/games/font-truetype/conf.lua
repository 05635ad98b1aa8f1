function dido.conf(t)
	require("testing").only(t, "font", "image", "timer", "event")
end
