-- Drawing after the window is closed, run with the GL libraries free to be
-- unloaded: every call must still do nothing harmful.
local t = require("testing")
local g = dido.graphics

local data = dido.image.newImageData(4, 4)
local image = g.newImage(data)
local canvas = g.newCanvas(4, 4)
local font = g.newFont(10)
local text = g.newText(font, "hi")
local mesh = g.newMesh({{0, 0}, {4, 0}, {4, 4}})
local batch = g.newSpriteBatch(image, 4)
batch:add(0, 0)
local particles = g.newParticleSystem(image, 4)
particles:emit(2)
local shader = g.newShader("extern number a; vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return c * a; }")

dido.window.close()
t.eq("closed", dido.window.isOpen(), false)
t.cases("calls without a context", {
	{"draw image", function() g.draw(image, 0, 0) end},
	{"draw canvas", function() g.draw(canvas, 0, 0) end},
	{"draw text", function() g.draw(text) end},
	{"draw mesh", function() mesh:setVertex(1, 1, 1) g.draw(mesh) end},
	{"draw batch", function() batch:add(1, 1) g.draw(batch) end},
	{"draw particles", function() particles:update(0.1) g.draw(particles) end},
	{"print", function() g.print("hello", 0, 0) end},
	{"shapes", function() g.rectangle("fill", 0, 0, 2, 2) g.circle("line", 2, 2, 2) g.line(0, 0, 3, 3) g.points(1, 1) end},
	{"shader", function() g.setShader(shader) pcall(shader.send, shader, "a", 1) g.setShader() end},
	{"canvas", function() canvas:renderTo(function() g.clear(255, 0, 0) end) pcall(canvas.newImageData, canvas) end},
	{"text", function() text:set("other") text:add("more", 1, 1) end},
	{"clear and present", function() g.clear() g.present() end},
}, function(c)
	c[2]()
	return true, true
end)
t.done()
