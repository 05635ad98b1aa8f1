function dido.conf(t)
	require("testing").only(t, "audio", "sound", "video", "thread", "filesystem", "timer", "event")
end
