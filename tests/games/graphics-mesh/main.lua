-- Meshes drawn and read back: draw modes, vertex maps, draw ranges, custom
-- attributes read by a shader, attributes lent by another mesh, and the
-- argument errors of the Mesh API.
local t = require("testing")
local g = dido.graphics
local px = t.pixel

local WHITE, RED, GREEN, BLUE, BLACK = {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}

local function rect(x, y, w, h, c)
	c = c or WHITE
	return {
		{x, y, 0, 0, c[1], c[2], c[3]}, {x + w, y, 1, 0, c[1], c[2], c[3]},
		{x + w, y + h, 1, 1, c[1], c[2], c[3]}, {x, y + h, 0, 1, c[1], c[2], c[3]},
	}
end

local frames = {}

-- Data in and out, without drawing.
frames[#frames + 1] = function()
	local m = g.newMesh(3)
	t.eq("a count mesh starts zeroed", {m:getVertex(2)}, {0, 0, 0, 0, 0, 0, 0, 0})
	m:setVertex(1, 10, 20)
	t.eq("missing components take the defaults", {m:getVertex(1)}, {10, 20, 0, 0, 255, 255, 255, 255})
	m:setVertex(2, {1, 2, 0.5, 0.25, 1, 2, 3, 4})
	t.eq("a vertex from one table", {m:getVertex(2)}, {1, 2, 0.5, 0.25, 1, 2, 3, 4})
	t.cases("colour bytes", {
		{300, 44}, {-1, 255}, {12.9, 12}, {256, 0}, {0 / 0, 0}, {math.huge, 0}, {-math.huge, 0}, {1e300, 0},
	}, function(c)
		m:setVertexAttribute(3, 3, c[1], 0, 0, 0)
		return (m:getVertexAttribute(3, 3)), c[2]
	end)
	m:setVertices({{5, 6}, {7, 8}}, 2)
	t.eq("setVertices from a start", {m:getVertex(2)}, {5, 6, 0, 0, 255, 255, 255, 255})
	t.eq("setVertices writes the next one too", {m:getVertex(3)}, {7, 8, 0, 0, 255, 255, 255, 255})
	t.eq("the default format", m:getVertexFormat(),
		{{"VertexPosition", "float", 2}, {"VertexTexCoord", "float", 2}, {"VertexColor", "byte", 4}})
	t.eq("the default mode", m:getDrawMode(), "fan")

	local custom = g.newMesh({{"VertexPosition", "float", 2}}, 4)
	t.eq("a custom format", custom:getVertexFormat(), {{"VertexPosition", "float", 2}})
	t.eq("its vertex count", custom:getVertexCount(), 4)

	t.eq("no map at first", m:getVertexMap(), nil)
	m:setVertexMap(1, 2, 3)
	t.eq("a map from arguments", m:getVertexMap(), {1, 2, 3})
	t.errors("a map value past the vertices", function() m:setVertexMap({3, 2, 4}) end, "Invalid vertex map value: 4", true)
	t.errors("a map value past 32 bits does not wrap", function() m:setVertexMap({2 ^ 32 + 1}) end, "Invalid vertex map value", true)
	t.eq("a failed map leaves the old one", m:getVertexMap(), {1, 2, 3})
	m:setVertexMap({})
	t.eq("an empty map is on and empty", m:getVertexMap(), {})
	m:setVertexMap()
	t.eq("the map turned off", m:getVertexMap(), nil)

	t.eq("no range at first", select("#", m:getDrawRange()), 0)
	m:setDrawRange(1, 3)
	t.eq("a range", {m:getDrawRange()}, {1, 3})
	m:setDrawRange()
	t.eq("the range cleared", select("#", m:getDrawRange()), 0)
	t.eq("no texture: no values", select("#", m:getTexture()), 0)

	-- 65,536 vertices need 4-byte indices: the last vertex is still reachable.
	local big = g.newMesh(65537, "points")
	big:setVertexMap(65537, 1)
	t.eq("indices past 16 bits", big:getVertexMap(), {65537, 1})
end

-- Vertex tables through setVertices, in the default layout and a custom one:
-- zeros stay zeros (only nil takes the default), numeric strings convert,
-- bytes wrap, and a bad component anywhere leaves every vertex as it was.
frames[#frames + 1] = function()
	local custom = {{"A", "float", 3}, {"B", "byte", 4}, {"C", "float", 1}}
	t.cases("setVertices components", {
		{name = "default zeros", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
		{name = "default holes", {1, nil, 3, nil, 0, nil, 7}, {1, 0, 3, 0, 0, 255, 7, 255}},
		{name = "default strings", {"1", " 2 ", "0x10", 4, "300", "0"}, {1, 2, 16, 4, 44, 0, 255, 255}},
		{name = "default bytes", {0, 0, 0, 0, -1, 12.9, 256, -0.5}, {0, 0, 0, 0, 255, 12, 0, 0}},
		{name = "custom", format = custom, {1, 0, 3, 0, 300, nil, -1, 0}, {1, 0, 3, 0, 44, 255, 255, 0}},
		{name = "custom holes", format = custom, {9}, {9, 0, 0, 255, 255, 255, 255, 0}},
	}, function(c)
		local m = c.format and g.newMesh(c.format, 2) or g.newMesh(2)
		m:setVertices({{}, c[1]})
		return {m:getVertex(2)}, c[2]
	end)

	for _, format in ipairs({false, custom}) do
		local m = format and g.newMesh(format, 3) or g.newMesh(3)
		local before = {{1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}, {1, 1, 1, 1, 1, 1, 1, 1}}
		m:setVertices(before)
		local label = format and "custom" or "default"
		t.errors(label .. ": a string component", function() m:setVertices({{0, 0}, {0, 0, 0, 0, "x"}}) end,
			"number expected, got string", true)
		t.errors(label .. ": a vertex that is no table", function() m:setVertices({{0, 0}, {0, 0}, 5}) end,
			"table expected, got number", true)
		t.eq(label .. ": failed calls change nothing", {{m:getVertex(1)}, {m:getVertex(2)}, {m:getVertex(3)}}, before)
	end
end

-- The argument errors of newMesh and of the Mesh methods.
frames[#frames + 1] = function()
	local m = g.newMesh(4)
	local other = g.newMesh(4)
	local cases = {
		{"newMesh needs a table or number", function() g.newMesh("x") end, "table or number expected"},
		{"a zero count", function() g.newMesh(0) end, "Invalid number of vertices (0)."},
		{"a bad mode", function() g.newMesh(3, "lines") end, "Invalid mesh draw mode: lines"},
		{"a bad usage", function() g.newMesh(3, "fan", "never") end, "Invalid mesh usage hint: never"},
		{"a vertex that is not a table", function() g.newMesh({{0, 0}, 5}) end, "table of tables"},
		{"a vertex without y", function() g.newMesh({{0}}) end, "bad argument"},
		{"a format of non-tables", function() g.newMesh({"VertexPosition"}, 3) end, "table of tables expected"},
		{"a bad data type", function() g.newMesh({{"A", "int", 2}}, 3) end, "Invalid Mesh vertex data type name: int"},
		{"too many components", function() g.newMesh({{"A", "float", 5}}, 3) end,
			"Number of vertex attribute components must be between 1 and 4 (got 5)"},
		{"bytes come in fours", function() g.newMesh({{"VertexColor", "byte", 3}}, 3) end,
			"byte vertex attributes must have 4 components."},
		{"duplicate names, before sizes", function() g.newMesh({{"A", "byte", 3}, {"A", "float", 2}}, 3) end,
			"Duplicate vertex attribute name: A"},
		{"vertices not a table of tables", function() g.newMesh({{"VertexPosition", "float", 2}}, {1, 2}) end,
			"expected table of tables"},
		{"a vertex index past the end", function() m:setVertex(5, 0, 0) end, "Invalid vertex index: 5"},
		{"vertex index zero", function() m:getVertex(0) end, "Invalid vertex index: 0"},
		{"an attribute index past the end", function() m:getVertexAttribute(1, 4) end, "Invalid vertex attribute index: 4"},
		{"a start index of zero", function() m:setVertices({}, 0) end, "Invalid vertex start index (must be between 1 and 4)"},
		{"too many vertices", function() m:setVertices({{}, {}, {}}, 3) end, "Too many vertices (expected at most 2, got 3)"},
		{"a vertex list element that is not a table", function() m:setVertices({5}) end, "table expected"},
		{"an unknown attribute name", function() m:setAttributeEnabled("Nope", false) end,
			"Mesh does not have an attached vertex attribute named 'Nope'"},
		{"attaching a missing name", function() m:attachAttribute("Nope", other) end,
			"The specified mesh does not have a vertex attribute named 'Nope'"},
		{"attaching a non-mesh", function() m:attachAttribute("VertexColor", 5) end, "Mesh expected"},
		{"a bad draw mode", function() m:setDrawMode("lines") end, "Invalid mesh draw mode: lines"},
		{"a reversed range", function() m:setDrawRange(3, 2) end, "Invalid draw range."},
		{"a range from zero", function() m:setDrawRange(0, 2) end, "Invalid draw range."},
		{"a range without max", function() m:setDrawRange(1) end, "bad argument"},
		{"a texture that is not one", function() m:setTexture(other) end, "expected"},
		{"a map value that is not a number", function() m:setVertexMap(1, "x") end, "bad argument"},
	}
	for _, c in ipairs(cases) do
		t.errors(c[1], c[2], c[3], true)
	end

	-- A mesh that borrows cannot lend.
	local a, b, c = g.newMesh(4), g.newMesh(4), g.newMesh(4)
	a:attachAttribute("VertexColor", b)
	t.errors("a borrower cannot lend", function() c:attachAttribute("VertexColor", a) end,
		"Cannot attach a Mesh which has attached Meshes of its own.", true)
	a:setAttributeEnabled("VertexPosition", false)
	t.errors("no enabled position", function() g.draw(a) end,
		"Mesh must have an enabled VertexPosition attribute to be drawn.", true)
end

-- A fan quad in vertex colours; then a vertex-mapped hexagon.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local quad = g.newMesh(rect(4, 4, 16, 8, RED))
	local before = g.getStats().drawcalls
	g.draw(quad)
	t.eq("one mesh, one draw call", g.getStats().drawcalls - before, 1)

	-- Centre vertex 1, ring vertices 2 to 7, mapped as six triangles.
	local verts = {{0, 0, 0, 0, 0, 255, 0}}
	for i = 0, 5 do
		local a = i * math.pi / 3
		verts[#verts + 1] = {12 * math.cos(a), 12 * math.sin(a), 0, 0, 0, 255, 0}
	end
	local hex = g.newMesh(verts, "triangles", "static")
	hex:setVertexMap({1, 2, 3, 1, 3, 4, 1, 4, 5, 1, 5, 6, 1, 6, 7, 1, 7, 2})
	g.draw(hex, 44, 24)

	local shot = t.screenshot("fan-and-hexagon")
	t.color("inside the quad", px(shot, 10, 8), RED)
	t.color("outside the quad", px(shot, 3, 8), BLACK)
	local inside = 0
	for _, p in ipairs({{44, 24}, {53, 24}, {35, 24}, {48, 16}, {40, 32}, {44, 15}, {44, 33}}) do
		if px(shot, p[1], p[2])[2] == 255 then inside = inside + 1 end
	end
	t.eq("the hexagon covers its area", inside, 7)
	t.color("beyond the hexagon's flat side", px(shot, 44, 12 * math.sin(math.pi / 3) + 24 + 2), BLACK)
	t.color("beyond its corner", px(shot, 58, 24), BLACK)
end

-- Draw ranges, over vertices and over a map.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local verts = {}
	for i = 0, 2 do
		local r = rect(i * 16 + 2, 2, 12, 12, WHITE)
		for _, k in ipairs({1, 2, 3, 1, 3, 4}) do verts[#verts + 1] = r[k] end
	end
	local tris = g.newMesh(verts, "triangles")
	tris:setDrawRange(7, 12)
	g.draw(tris)

	-- The same three squares mapped; a range past the end draws up to the last.
	local mapped = g.newMesh(verts, "triangles")
	local map = {}
	for i = 1, 18 do map[i] = i end
	mapped:setVertexMap(map)
	mapped:setDrawRange(13, 100)
	g.draw(mapped, 0, 24)

	local shot = t.screenshot("ranges")
	t.color("the first square is skipped", px(shot, 8, 8), BLACK)
	t.color("the ranged square is drawn", px(shot, 24, 8), WHITE)
	t.color("the third square is skipped", px(shot, 40, 8), BLACK)
	t.color("mapped: first skipped", px(shot, 8, 32), BLACK)
	t.color("mapped: second skipped", px(shot, 24, 32), BLACK)
	t.color("mapped: the clamped range draws the last", px(shot, 40, 32), WHITE)
end

-- A custom attribute read by a shader colours each vertex.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local shader = g.newShader([[
		varying vec3 tint;
		vec4 effect(vec4 color, Image tex, vec2 tc, vec2 sc) { return vec4(tint, 1.0); }
	]], [[
		attribute vec3 Tint;
		varying vec3 tint;
		vec4 position(mat4 tp, vec4 vp) { tint = Tint; return tp * vp; }
	]])
	local format = {{"VertexPosition", "float", 2}, {"Tint", "float", 3}}
	local function square(x, c)
		return {{x, 0, unpack(c)}, {x + 16, 0, unpack(c)}, {x + 16, 16, unpack(c)}, {x, 16, unpack(c)}}
	end
	local left = g.newMesh(format, square(0, {1, 0, 0}))
	local right = g.newMesh(format, square(32, {0, 0, 1}))
	g.setShader(shader)
	g.draw(left)
	g.draw(right)
	g.setShader()
	-- With no shader reading it, the custom attribute is left unbound and the draw works.
	g.draw(left, 0, 24)

	local shot = t.screenshot("custom-attribute")
	t.color("the shader reads the first mesh's attribute", px(shot, 8, 8), RED)
	t.color("and the second's", px(shot, 40, 8), BLUE)
	t.color("without the shader: white", px(shot, 8, 32), WHITE)
end

-- Colours lent by another mesh, disabled, restored; and a lender too small.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local a = g.newMesh(rect(0, 0, 16, 16, WHITE))
	local colours = g.newMesh({{"VertexColor", "byte", 4}}, {{0, 0, 255}, {0, 0, 255}, {0, 0, 255}, {0, 0, 255}})
	a:attachAttribute("VertexColor", colours)
	g.draw(a)
	a:setAttributeEnabled("VertexColor", false)
	a:attachAttribute("VertexColor", colours)
	t.eq("re-attaching keeps it disabled", a:isAttributeEnabled("VertexColor"), false)
	g.draw(a, 16, 0)
	a:setAttributeEnabled("VertexColor", true)
	a:attachAttribute("VertexColor", a)
	g.draw(a, 32, 0)

	-- A lender with fewer vertices than the draw reads is refused, with or without a map.
	local small = g.newMesh({{"VertexColor", "byte", 4}}, 3)
	local b = g.newMesh(rect(0, 24, 16, 16, WHITE))
	b:attachAttribute("VertexColor", small)
	t.errors("a lender too small", function() g.draw(b) end, "has too few vertices", true)
	b:setDrawRange(1, 3)
	t.ok("a range within the lender draws", function() g.draw(b) end)
	b:setDrawRange()
	b:setVertexMap(1, 2, 4)
	t.errors("a map reaching past the lender", function() g.draw(b) end, "has too few vertices", true)

	local shot = t.screenshot("attached")
	t.color("the lent colours", px(shot, 8, 8), BLUE)
	t.color("disabled: white", px(shot, 24, 8), WHITE)
	t.color("its own colours restored", px(shot, 40, 8), WHITE)
end

-- A textured quad reads back its texture.
frames[#frames + 1] = function()
	g.clear(0, 0, 0)
	local data = dido.image.newImageData(2, 2)
	data:setPixel(0, 0, 255, 0, 0, 255)
	data:setPixel(1, 0, 0, 255, 0, 255)
	data:setPixel(0, 1, 0, 0, 255, 255)
	data:setPixel(1, 1, 255, 255, 255, 255)
	local image = g.newImage(data)
	image:setFilter("nearest", "nearest")
	local quad = g.newMesh(rect(0, 0, 32, 32, WHITE))
	quad:setTexture(image)
	t.eq("the texture comes back as an Image", quad:getTexture():type(), "Image")
	g.draw(quad)
	quad:setTexture()
	g.draw(quad, 40, 0, 0, 0.25)

	local shot = t.screenshot("textured")
	t.color("top left texel", px(shot, 8, 8), RED)
	t.color("top right texel", px(shot, 24, 8), GREEN)
	t.color("bottom left texel", px(shot, 8, 24), BLUE)
	t.color("bottom right texel", px(shot, 24, 24), WHITE)
	t.color("without a texture: the vertex colour", px(shot, 44, 4), WHITE)
end

t.frames(frames)
