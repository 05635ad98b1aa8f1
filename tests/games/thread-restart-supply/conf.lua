function dido.conf(t)
	require("testing").only(t, "thread", "timer", "event")
end
