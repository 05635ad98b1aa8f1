function dido.conf(t)
	t.window.title = "dido mouse-close"
	t.window.width = 160
	t.window.height = 120
end
