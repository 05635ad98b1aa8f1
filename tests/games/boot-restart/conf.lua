function dido.conf(t)
	require("testing").only(t, "event", "keyboard", "mouse", "timer", "touch", "image", "math", "system", "thread")
end
