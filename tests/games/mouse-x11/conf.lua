function dido.conf(t)
	t.window.title = "dido mouse-x11"
	t.window.width = 320
	t.window.height = 240
	t.window.x = 0
	t.window.y = 0
	t.window.centered = false
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
	t.modules.joystick = false
end
