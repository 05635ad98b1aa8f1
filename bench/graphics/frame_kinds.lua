-- The frame kinds that stress a batcher each way, plain Lua over the
-- engine's objects: run by the frame benchmark in the engine's state and in
-- the bare bindings' one, and by frame_faults.sh as a game.

-- The 8 textures of the frames' images.
function kindTextures()
	local t = {}
	for k = 1, 8 do
		local d = dido.image.newImageData(8, 8)
		d:mapPixel(function(x, y)
			return (k * 31 + x * 20) % 256, (k * 67 + y * 20) % 256, (k * 97) % 256, 160 + x * 10
		end)
		t[k] = dido.graphics.newImage(d)
	end
	return t
end

-- The tiles' atlas and its quads.
function kindObjects()
	local g = dido.graphics
	local d = dido.image.newImageData(32, 32)
	d:mapPixel(function(x, y) return (x * 8) % 256, (y * 8) % 256, ((x + y) * 4) % 256, 255 end)
	atlas = g.newImage(d)
	tiles = {}
	for q = 0, 15 do
		tiles[q + 1] = g.newQuad((q % 4) * 8, math.floor(q / 4) * 8, 8, 8, 32, 32)
	end
end

texts = {}
for l = 1, 200 do
	texts[l] = string.format("%03d ", l) .. "The quick brown fox jumps over a dog"
end
-- Spread wider than the typical frame's, so small sprites cover more.
kindSprites = {}
for i = 1, 2000 do
	kindSprites[i] = {(i * 37) % 251 + 2, (i * 53) % 241 + 2, (i % 17) * 0.37}
end
kinds = {}
function kinds.switching()
	local draw, tex, sp = dido.graphics.draw, textures, kindSprites
	for i = 1, 2000 do
		local s = sp[i]
		draw(tex[(i - 1) % 8 + 1], s[1], s[2], s[3], 0.25, 0.25, 4, 4)
	end
end
function kinds.colors()
	local g, draw, tex, sp = dido.graphics, dido.graphics.draw, textures[1], kindSprites
	for i = 1, 2000 do
		local s = sp[i]
		g.setColor((i * 7) % 256, (i * 13) % 256, (i * 29) % 256, 255)
		draw(tex, s[1], s[2], s[3], 0.25, 0.25, 4, 4)
	end
	g.setColor(255, 255, 255, 255)
end
function kinds.text()
	local g, print, t = dido.graphics, dido.graphics.print, texts
	g.setFont(font)
	for l = 1, 200 do
		print(t[l], (l % 4) * 8, ((l - 1) % 20) * 12)
	end
end
function kinds.tiles()
	local draw, a, q = dido.graphics.draw, atlas, tiles
	for y = 0, 29 do
		for x = 0, 39 do
			draw(a, q[(x + y * 40) % 16 + 1], x * 2, y * 2, 0, 0.25, 0.25)
		end
	end
end
function kinds.shapes()
	local g = dido.graphics
	local rectangle, circle, line, setColor = g.rectangle, g.circle, g.line, g.setColor
	g.setLineStyle("rough")
	g.setLineWidth(2)
	for i = 0, 499 do
		local x, y = (i * 37) % 240 + 8, (i * 53) % 240 + 8
		setColor(255, 64, 64, 255)
		for k = 0, 3 do
			rectangle("fill", x + k * 3, y, 2, 2)
		end
		setColor(64, 255, 64, 255)
		circle("fill", x, y + 6, 3, 12)
		setColor(64, 64, 255, 255)
		line(x, y + 10, x + 9, y + 13)
	end
	setColor(255, 255, 255, 255)
	g.setLineWidth(1)
	g.setLineStyle("smooth")
end
function kindFrames(name, n)
	local g, kind = dido.graphics, kinds[name]
	for i = 1, n do
		g.clear(0, 0, 0, 255)
		kind()
	end
end
