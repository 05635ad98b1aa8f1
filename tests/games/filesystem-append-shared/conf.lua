function dido.conf(t)
	require("testing").only(t, "event", "timer")
end
