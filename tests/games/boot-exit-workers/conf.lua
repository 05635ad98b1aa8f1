function dido.conf(t)
	require("testing").only(t, "audio", "sound", "video", "filesystem", "timer", "event")
end
