function dido.conf(t)
	t.window.width = 64
	t.window.height = 48
	t.window.resizable = true
	t.window.minwidth = 20
	t.window.minheight = 10
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
end
