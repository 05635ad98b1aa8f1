function dido.conf(t)
	t.window.width = 128
	t.window.height = 32
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
	t.modules.joystick = false
end
