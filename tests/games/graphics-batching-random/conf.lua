function dido.conf(t)
	t.gammacorrect = os.getenv("DIDO_TEST_GAMMA") == "1"
	t.window.width = 64
	t.window.height = 64
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
	t.modules.joystick = false
end
