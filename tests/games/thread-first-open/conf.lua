function dido.conf(t)
	-- The modules under test are left to the threads.
	require("testing").only(t, "thread", "timer", "event")
end
