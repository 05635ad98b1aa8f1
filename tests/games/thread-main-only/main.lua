-- A Lua thread that calls the modules owning SDL's video and input state and
-- the GL context (window, graphics, mouse, keyboard, touch, joystick, and the
-- event pump): every call and every method of their objects raises a clear
-- error there, and the main thread keeps its window and draws on.
local t = require("testing")

local MESSAGE = " can only be called from the main thread"
local MODULES = {"window", "graphics", "mouse", "keyboard", "touch", "joystick"}
-- What every type has and a thread may call.
local BASE = {type = true, typeOf = true}

local pixels = dido.image.newImageData(8, 8)
pixels:mapPixel(function() return 255, 0, 0, 255 end)
local image = dido.graphics.newImage(pixels)
local font = dido.graphics.newFont(10)
local objects = {
	pixels = pixels,
	image = image,
	canvas = dido.graphics.newCanvas(16, 16),
	font = font,
	text = dido.graphics.newText(font, "hi"),
	mesh = dido.graphics.newMesh({{0, 0}, {8, 0}, {0, 8}}),
	spritebatch = dido.graphics.newSpriteBatch(image, 4),
	particlesystem = dido.graphics.newParticleSystem(image, 4),
	shader = dido.graphics.newShader("vec4 effect(vec4 c, Image t, vec2 tc, vec2 sc) { return c; }"),
	quad = dido.graphics.newQuad(0, 0, 4, 4, 8, 8),
}

-- What the thread must find refused: every function of the modules, and every
-- method of the objects but the base ones.
local expected = {}
for _, name in ipairs(MODULES) do
	for k, v in pairs(dido[name]) do
		if type(v) == "function" then expected[#expected + 1] = "dido." .. name .. "." .. k end
	end
end
for _, k in ipairs({"pump", "wait", "clear"}) do
	expected[#expected + 1] = "dido.event." .. k
end
for kind, object in pairs(objects) do
	if kind ~= "pixels" then
		for k, v in pairs(getmetatable(object)) do
			if type(v) == "function" and not k:find("^__") and not BASE[k] then
				expected[#expected + 1] = object:type() .. ":" .. k
			end
		end
	end
end
table.sort(expected)

local out = dido.thread.newChannel()
local thread = dido.thread.newThread("thread.lua")
thread:start(objects, out)
thread:wait()
t.eq("the thread ran through", thread:getError(), nil)
local calls, base, pushed = out:pop() or {}, out:pop(), out:pop()

local refused, wrong = {}, {}
for _, line in ipairs(calls) do
	local name, outcome, err = line:match("^(.-)\t(.-)\t(.*)$")
	local suffix = name .. MESSAGE
	if outcome == "raised" and (err == suffix or err:sub(-#suffix - 2) == ": " .. suffix) then
		refused[name] = true
	else
		wrong[#wrong + 1] = name .. " -> " .. (outcome == "ran" and "ran" or err)
	end
end
local names = {}
for name in pairs(refused) do names[#names + 1] = name end
table.sort(names)
t.eq("every call is refused with its name in the message", wrong, {})
t.eq("every function and method was reached and refused", names, expected)
t.truthy("many of them (" .. #names .. ")", #names > 200)
t.eq("the methods every object has still work", base, {"Image", true})
t.eq("a thread still pushes events", pushed, true)

t.eq("the window keeps its mode", {dido.window.getMode()}, {64, 48, select(3, dido.window.getMode())})
t.eq("the window is open", dido.window.isOpen(), true)
t.eq("text input stays off", dido.keyboard.hasTextInput(), false)
t.eq("relative mode stays off", dido.mouse.getRelativeMode(), false)

local arrived = false
function dido.handlers.fromthread(n)
	arrived = n == 7
end

local frames = 0
function dido.draw()
	frames = frames + 1
	dido.graphics.clear(0, 0, 255)
	dido.graphics.setColor(255, 255, 255)
	dido.graphics.draw(image, 0, 0, 0, 2, 2)
	dido.graphics.print("x", 40, 20)
	if frames == 5 then
		local shot = t.screenshot("frame")
		t.eq("the image is drawn", {shot:getPixel(4, 4)}, {255, 0, 0, 255})
		t.eq("the clear colour shows", {shot:getPixel(60, 4)}, {0, 0, 255, 255})
		t.eq("the thread's event arrived", arrived, true)
		t.done()
	end
end
