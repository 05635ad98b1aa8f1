function dido.conf(t)
	require("testing").only(t, "physics")
end
