function dido.conf(t)
	require("testing").only(t, "video", "audio", "sound", "filesystem", "timer", "event")
end
