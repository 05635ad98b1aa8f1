function dido.conf(t)
	t.window.width = 96
	t.window.height = 64
	t.modules.physics = false
	t.modules.joystick = false
end
