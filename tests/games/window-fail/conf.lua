function dido.conf(t)
	require("testing").only(t, "window", "event")
end
