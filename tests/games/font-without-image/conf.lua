function dido.conf(t)
	require("testing").only(t, "font", "timer", "event")
end
