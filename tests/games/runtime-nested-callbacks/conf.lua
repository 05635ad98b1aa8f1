function dido.conf(t)
	t.modules.audio = false
	t.modules.sound = false
	t.window.width = 32
	t.window.height = 32
	-- The small-stack run leaves the window out: the GL driver's own threads
	-- want more stack than that.
	if os.getenv("DIDO_NESTING_SMALL_STACK") then
		t.window = false
		t.modules.window = false
		t.modules.graphics = false
	end
end
