function dido.conf(t)
	require("testing").only(t, "image", "thread", "timer", "event")
end
