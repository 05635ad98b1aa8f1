function dido.conf(t)
	t.window.width = 32
	t.window.height = 32
	-- So that an image keeps its "linear" flag.
	t.gammacorrect = true
	t.modules.audio = false
	t.modules.sound = false
	t.modules.joystick = false
end
