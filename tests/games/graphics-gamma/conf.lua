function dido.conf(t)
	t.gammacorrect = true
	t.window.width = 32
	t.window.height = 32
	t.modules.audio = false
	t.modules.sound = false
end
