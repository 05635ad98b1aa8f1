function dido.conf(t)
	t.window.width = 16
	t.window.height = 16
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
end
