function dido.conf(t)
	require("testing").only(t, "sound", "timer", "event")
end
