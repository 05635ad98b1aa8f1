function dido.conf(t)
	require("testing").only(t)
end
