function dido.conf(t)
	t.window.width = 320
	t.window.height = 200
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
	t.modules.joystick = false
end
