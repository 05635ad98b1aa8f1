function dido.conf(t)
	t.window.title = "dido system-x11 check"
	t.window.width = 320
	t.window.height = 240
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
	t.modules.joystick = false
end
