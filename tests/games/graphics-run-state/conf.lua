function dido.conf(t)
	t.window.width = 96
	t.window.height = 96
	t.modules.audio = false
	t.modules.sound = false
end
