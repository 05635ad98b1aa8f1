function dido.conf(t)
	t.window.width = 640
	t.window.height = 480
	t.modules.audio = false
	t.modules.sound = false
	t.modules.graphics = false
end
