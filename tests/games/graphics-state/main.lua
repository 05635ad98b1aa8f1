-- dido.graphics before any window: the state a game sets is kept and read
-- back, names are checked, and what needs a context refuses clearly.
local t = require("testing")
local g = dido.graphics

function dido.load()
	t.eq("no context yet", g.isCreated(), false)
	t.eq("not active", g.isActive(), false)

	-- Colours pass through unclamped, alpha defaults to 255, tables work.
	g.setColor(300, -5, 0)
	t.eq("colour kept as given", {g.getColor()}, {300, -5, 0, 255})
	g.setColor({255, 0, 0})
	t.eq("colour from a table", {g.getColor()}, {255, 0, 0, 255})
	g.setBackgroundColor(10, 20, 30, 40)
	t.eq("background", {g.getBackgroundColor()}, {10, 20, 30, 40})

	g.setBlendMode("add", "premultiplied")
	t.eq("blend mode", {g.getBlendMode()}, {"add", "premultiplied"})
	g.setBlendMode("multiply")
	t.eq("alpha mode defaults", {g.getBlendMode()}, {"multiply", "alphamultiply"})

	g.setLineWidth(3.5)
	g.setLineStyle("rough")
	g.setLineJoin("bevel")
	t.eq("line settings", {g.getLineWidth(), g.getLineStyle(), g.getLineJoin()}, {3.5, "rough", "bevel"})

	g.setDefaultFilter("nearest", "linear", 4)
	t.eq("default filter", {g.getDefaultFilter()}, {"nearest", "linear", 4})
	g.setDefaultMipmapFilter()
	t.eq("no mipmap filter", {g.getDefaultMipmapFilter()}, {"none", 0})

	g.setColorMask(true)
	t.eq("one argument: red only", {g.getColorMask()}, {true, false, false, false})
	g.setColorMask()
	t.eq("no arguments: all on", {g.getColorMask()}, {true, true, true, true})

	g.setStencilTest("greater", 2.9)
	t.eq("stencil test, value truncated", {g.getStencilTest()}, {"greater", 2})
	g.setStencilTest()
	t.eq("stencil test off", {g.getStencilTest()}, {"always", 0})

	-- The scissor: four nils turn it off; getScissor then returns nothing.
	g.setScissor(1, 2, 3.7, 4)
	t.eq("scissor box", {g.getScissor()}, {1, 2, 3, 4})
	g.setScissor(nil, nil, nil, nil)
	t.eq("scissor off returns no values", select("#", g.getScissor()), 0)
	g.setScissor(0, 0, -0.5, 10)
	t.eq("a width that truncates to 0 is fine", {g.getScissor()}, {0, 0, 0, 10})
	g.intersectScissor(-5, -5, 100, 100)
	t.eq("intersection", {g.getScissor()}, {0, 0, 0, 10})

	local errors = {
		{"bad blend mode", function() g.setBlendMode("glow") end, "Invalid blend mode: glow"},
		{"bad alpha mode", function() g.setBlendMode("alpha", "none") end, "Invalid blend alpha mode: none"},
		{"lighten needs premultiplied", function() g.setBlendMode("lighten") end,
			"The 'lighten' blend mode must be used with premultiplied alpha."},
		{"bad line style", function() g.setLineStyle("dotted") end, "Invalid line style: dotted"},
		{"bad line join", function() g.setLineJoin("round") end, "Invalid line join mode: round"},
		{"bad filter", function() g.setDefaultFilter("cubic") end, "Invalid filter mode: cubic"},
		{"bad mag filter", function() g.setDefaultFilter("linear", "cubic") end, "Invalid filter mode: cubic"},
		{"bad compare", function() g.setStencilTest("bigger", 1) end, "Invalid compare mode: bigger"},
		{"compare needs a value", function() g.setStencilTest("less") end, "bad argument #2"},
		{"negative scissor", function() g.setScissor(0, 0, -1, 10) end,
			"Can't set scissor with negative width and/or height."},
		{"scissor needs four numbers", function() g.setScissor(0, 0, 10) end, "bad argument #4"},
		{"negative intersection", function() g.intersectScissor(0, 0, 10, -1) end,
			"Can't set scissor with negative width and/or height."},
		{"bad stack type", function() g.push("colour") end, "Invalid graphics stack type: colour"},
		{"pop at depth 0", function() g.pop() end, "Minimum stack depth reached (more pops than pushes?)"},
		{"translate needs y", function() g.translate(1) end, "bad argument #2"},
		{"constructors need a window", function() g.newQuad(0, 0, 1, 1, 1, 1) end,
			"dido.graphics cannot function without a window!"},
		{"images need a window", function() g.newImage("missing.png") end,
			"dido.graphics cannot function without a window!"},
		{"canvases need a window", function() g.newCanvas(8, 8) end, "dido.graphics cannot function without a window!"},
		{"particle systems need a window", function() g.newParticleSystem() end,
			"dido.graphics cannot function without a window!"},
		{"shaders need a window", function() g.newShader("vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return c; }") end,
			"dido.graphics cannot function without a window!"},
		{"screenshots need a window", function() g.newScreenshot() end, "Cannot take a screenshot without a window."},
		{"renderer info needs a context", function() g.getRendererInfo() end,
			"Cannot retrieve renderer version information."},
		{"line needs pairs", function() g.line(1, 2, 3) end, "Number of vertex components must be a multiple of two"},
		{"line needs two points", function() g.line(1, 2) end, "Need at least two vertices to draw a line"},
		{"polygon needs three points", function() g.polygon("fill", 1, 2, 3, 4) end,
			"Need at least three vertices to draw a polygon"},
		{"bad draw mode", function() g.rectangle("outline", 0, 0, 1, 1) end, "Invalid draw mode: outline"},
		{"bad arc mode", function() g.arc("line", "half", 0, 0, 1, 0, 1) end, "Invalid arc mode: half"},
		{"points need pairs", function() g.points(1) end, "Number of vertex components must be a multiple of two"},
		{"stencil needs a function", function() g.stencil(1) end, "bad argument #1"},
		{"bad stencil action", function() g.stencil(function() end, "add") end, "Invalid stencil draw action: add"},
		{"a nil quad is named", function() g.draw(nil, nil, 5) end, "Quad expected"},
	}
	for _, c in ipairs(errors) do
		t.errors(c[1], c[2], c[3], true)
	end

	-- The stack: a push of "all" restores the state, a transform push keeps it.
	g.setColor(1, 2, 3, 4)
	g.push("all")
	g.setColor(9, 9, 9, 9)
	g.pop()
	t.eq("push all restores the colour", {g.getColor()}, {1, 2, 3, 4})
	g.push()
	g.setColor(9, 9, 9, 9)
	g.pop()
	t.eq("a transform push keeps it", {g.getColor()}, {9, 9, 9, 9})

	for _ = 1, 64 do g.push() end
	t.errors("the 65th push", function() g.push() end, "Maximum stack depth reached (more pushes than pops?)", true)
	for _ = 1, 64 do g.pop() end

	-- Drawing without a context draws nothing and never crashes.
	g.rectangle("fill", 0, 0, 10, 10)
	g.circle("line", 5, 5, 4)
	g.line(0, 0, 10, 10, 20, 0)
	g.points({{1, 1}, {2, 2, 255, 0, 0}})
	g.clear()
	g.present()
	g.reset()
	t.eq("reset brings the defaults back", {g.getColor()}, {255, 255, 255, 255})

	-- Shader code preparation (the renderer's name stands in for a context's).
	local info = g.getRendererInfo
	g.getRendererInfo = function() return "OpenGL ES" end
	local pixel = "vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return c; }"
	local vertex = "vec4 position(mat4 m, vec4 p) { return m * p; }"
	local v, p = g._shaderCodeToGLSL(pixel)
	t.eq("pixel code only", v, nil)
	t.truthy("ES prelude first", p:match("^#version 100\n"))
	t.truthy("script code after #line 1", p:find("#line 1\n" .. pixel, 1, true))
	v, p = g._shaderCodeToGLSL(vertex .. "\n" .. pixel)
	t.truthy("one string gives both stages", v and p)
	local _, multi = g._shaderCodeToGLSL("void effects(vec4 c, Image t, vec2 tc, vec2 sc) { }")
	t.truthy("effects gives the multi-canvas footer", multi:find("\teffects(VaryingColor", 1, true))
	t.eq("a longer name is no entry point", select(2, g._shaderCodeToGLSL("vec4 positional(vec4 p) { return p; }")), nil)
	g.getRendererInfo = function() return "OpenGL" end
	v = g._shaderCodeToGLSL(vertex)
	t.truthy("desktop prelude", v:match("^#version 120\n") and v:find("#line 0\n", 1, true))
	g.getRendererInfo = info

	local rewrite = g._transformGLSLErrorMessages
	local messages = {
		{"form one", rewrite("Cannot compile pixel shader code:\n0(12) : error C0000: syntax error"),
			"Cannot compile pixel shader code:\nLine 12: error: syntax error"},
		{"form two", rewrite("Cannot compile vertex shader code:\nERROR: 0:7: error(#132) Syntax error"),
			"Cannot compile vertex shader code:\nLine 7: error: Syntax error"},
		{"form three", rewrite("Cannot compile pixel shader code:\nERROR: 0:3: 'x' : undeclared"),
			"Cannot compile pixel shader code:\nLine 3: ERROR: 'x' : undeclared"},
		{"a driver form we do not know stays", rewrite("Cannot compile pixel shader code:\n0:12(5): error: bad"),
			"Cannot compile pixel shader code:\n0:12(5): error: bad"},
		{"link messages stay", rewrite("Cannot link shader program object:\nboom"), "Cannot link shader program object:\nboom"},
	}
	for _, c in ipairs(messages) do
		t.eq(c[1], c[2], c[3])
	end

	t.done()
end
