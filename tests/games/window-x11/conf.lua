function dido.conf(t)
	t.window.title = "dido window-x11 check"
	t.window.width = 320
	t.window.height = 240
	t.window.x = 40
	t.window.y = 30
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
	t.modules.joystick = false
end
