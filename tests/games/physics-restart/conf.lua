function dido.conf(t)
	require("testing").only(t, "physics", "filesystem", "event", "timer")
end
