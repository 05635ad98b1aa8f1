function dido.conf(t)
	require("testing").only(t, "audio", "sound", "timer", "event")
end
