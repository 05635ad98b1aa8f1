function dido.conf(t)
	require("testing").only(t, "thread", "math", "physics", "sound", "filesystem", "timer", "event")
end
