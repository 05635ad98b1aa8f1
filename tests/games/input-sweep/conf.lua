function dido.conf(t)
	-- A window for touches and drops to arrive through; nothing is drawn.
	t.window.width = 320
	t.window.height = 240
	t.modules.audio = false
	t.modules.sound = false
	t.modules.graphics = false
	t.modules.physics = false
end
