function dido.conf(t)
	require("testing").only(t, "image", "timer")
end
