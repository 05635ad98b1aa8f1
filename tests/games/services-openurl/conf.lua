function dido.conf(t)
	require("testing").only(t, "event", "filesystem", "timer")
end
