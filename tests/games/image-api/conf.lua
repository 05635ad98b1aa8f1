function dido.conf(t)
	t.window = false
	local keep = {image = true, thread = true, timer = true, event = true}
	for name in pairs(t.modules) do
		t.modules[name] = keep[name] == true
	end
end
