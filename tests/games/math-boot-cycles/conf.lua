function dido.conf(t)
	require("testing").only(t, "math", "filesystem", "event", "timer")
end
