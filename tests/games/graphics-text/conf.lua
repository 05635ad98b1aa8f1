function dido.conf(t)
	t.window.width = 200
	t.window.height = 120
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
	t.modules.joystick = false
end
