function dido.conf(t)
	require("testing").only(t, "timer")
end
