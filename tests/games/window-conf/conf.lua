function dido.conf(t)
	t.title = "Window from conf"
	t.window.width = 640
	t.window.height = 480
	t.window.msaa = 16
	t.window.resizable = true
	t.window.x = 100
	t.modules.audio = false
	t.modules.sound = false
end
