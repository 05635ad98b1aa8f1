function dido.conf(t)
	t.window = false
	local keep = {math = true}
	for name in pairs(t.modules) do
		t.modules[name] = keep[name] == true
	end
end
