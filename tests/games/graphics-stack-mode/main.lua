-- A new window mode starts a fresh transform stack: pushes left open before
-- it are gone with it, so pops after it are refused instead of unwinding
-- matrices that no longer exist.
local t = require("testing")
local g = dido.graphics

function dido.load()
	g.setColor(10, 20, 30, 255)
	g.push("all")
	g.translate(5, 5)
	g.setColor(200, 0, 0, 255)
	g.push()
	g.scale(3, 3)
	dido.window.setMode(80, 60)
	local w, h = dido.window.getMode()
	t.eq("the new mode is open", {w, h}, {80, 60})

	t.errors("the first pop after the mode", function() g.pop() end, "Minimum stack depth reached (more pops than pushes?)", true)
	t.errors("a second pop", function() g.pop() end, "Minimum stack depth reached (more pops than pushes?)", true)
	t.eq("the state current at the mode change stays", {g.getColor()}, {200, 0, 0, 255})
	-- Transforms act on the fresh stack.
	g.scale(2, 2)
	g.rotate(0.5)
	g.origin()
	-- And the stack works as before.
	g.push("all")
	g.setColor(1, 2, 3, 4)
	g.pop()
	t.eq("a push of everything after the mode", {g.getColor()}, {200, 0, 0, 255})
	for _ = 1, 64 do g.push() end
	t.errors("the whole depth is there again", function() g.push() end, "Maximum stack depth reached (more pushes than pops?)", true)
	for _ = 1, 64 do g.pop() end
end

t.frames({
	function()
		g.clear(0, 0, 0)
		g.setColor(255, 255, 255, 255)
		g.translate(10, 10)
		g.rectangle("fill", 0, 0, 4, 4)
		local shot = t.screenshot("after-mode")
		t.color("drawn at the translation of the fresh stack", t.pixel(shot, 11, 11), {255, 255, 255, 255})
		t.color("nothing at the origin", t.pixel(shot, 1, 1), {0, 0, 0, 255})
	end,
})
