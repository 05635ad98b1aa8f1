function dido.conf(t)
	-- The timer paces the frames (a millisecond's sleep each).
	require("testing").only(t, "timer")
end
