function dido.conf(t)
	t.window.width = 64
	t.window.height = 48
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
	t.modules.joystick = false
end
