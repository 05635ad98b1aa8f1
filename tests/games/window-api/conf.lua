function dido.conf(t)
	require("testing").only(t, "window", "image", "event")
end
