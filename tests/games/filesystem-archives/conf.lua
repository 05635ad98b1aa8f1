function dido.conf(t)
	t.identity = "archives"
	require("testing").only(t, "event", "timer")
end
