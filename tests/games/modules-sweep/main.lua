-- Every function of the modules other than graphics, window, video and
-- physics, and every method of their objects, called with careless arguments.
-- A call may return or raise a Lua error; it may not crash, hang or trip the
-- sanitizers. Samples of every object type ride along as arguments.
local t = require("testing")
local sweep = require("sweep")

local audio, sound, fs, m, thread = dido.audio, dido.sound, dido.filesystem, dido.math, dido.thread
local image, font = dido.image, dido.font

local function fixture(name) return "fixtures/" .. name end

-- Sample objects, made before any module function runs careless (mount,
-- setSource or setIdentity could hide the fixtures).
local samples = {}
local function sample(name, make)
	local ok, object = pcall(make)
	t.truthy("a " .. name .. " to sweep", ok and object)
	if ok and object then samples[#samples + 1] = {name = name, object = object} end
	return ok and object or nil
end

local static = sample("static Source", function() return audio.newSource(fixture("tone-s16.wav"), "static") end)
local stream = sample("streaming Source", function() return audio.newSource(fixture("mono.ogg"), "stream") end)
sample("queue-less mod Source", function() return audio.newSource(fixture("loop.mod"), "stream") end)
sample("SoundData", function() return sound.newSoundData(fixture("tone.ogg")) end)
sample("empty SoundData", function() return sound.newSoundData(4, 8000, 8, 1) end)
sample("Decoder", function() return sound.newDecoder(fixture("tone.ogg"), 1024) end)
sample("wav Decoder", function() return sound.newDecoder(fixture("stereo.wav")) end)
sample("File", function() return fs.newFile(fixture("mono.ogg.raw")) end)
sample("open File", function() local f = fs.newFile(fixture("tone.ogg.raw")); f:open("r"); return f end)
sample("written File", function() local f = fs.newFile("written.txt"); f:open("w"); return f end)
sample("FileData", function() return fs.newFileData("some text", "name.txt") end)
sample("RandomGenerator", function() return m.newRandomGenerator(7) end)
sample("BezierCurve", function() return m.newBezierCurve(0, 0, 10, 20, 30, 5) end)
sample("CompressedData", function() return m.compress("some text to squeeze", "zlib") end)
sample("lz4 CompressedData", function() return m.compress("some text to squeeze", "lz4") end)
sample("Thread", function() return thread.newThread("\nreturn") end)
sample("Channel", function() return thread.newChannel() end)
sample("named Channel", function() return thread.getChannel("sweep") end)
local pixels = sample("ImageData", function() return image.newImageData(4, 3) end)
sample("CompressedImageData", function() return image.newCompressedData(fixture("dds_dxt1_mips.dds")) end)
local vera = sample("TrueType Rasterizer", function() return font.newRasterizer(fixture("VeraMono.ttf"), 14) end)
sample("built-in Rasterizer", function() return font.newRasterizer() end)
sample("BMFont Rasterizer", function()
	local descriptor = fs.newFileData(table.concat({
		'info face="Sweep" size=8', 'common lineHeight=9 base=7 scaleW=4 scaleH=3 pages=1',
		'page id=0 file="page.png"', 'chars count=1',
		'char id=65 x=0 y=0 width=3 height=3 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15',
	}, "\n"), "sweep.fnt")
	return font.newBMFontRasterizer(descriptor, image.newImageData(4, 3))
end)
sample("Image Rasterizer", function()
	local strip = image.newImageData(7, 2)
	strip:setPixel(0, 0, 255, 0, 255, 255); strip:setPixel(3, 0, 255, 0, 255, 255); strip:setPixel(6, 0, 255, 0, 255, 255)
	return font.newImageRasterizer(strip, "ab")
end)
sample("GlyphData", function() return vera:getGlyphData("A") end)
sample("empty GlyphData", function() return vera:getGlyphData(" ") end)

-- And the words the modules take, so calls get past their options.
local extra = {"static", "stream", "samples", "seconds", "zlib", "lz4", "gzip", "deflate", "png", "tga", "dds",
	"r", "w", "a", "c", "string", "data", "file", "none", "line", "full", "inverse", "exponent clamped",
	"normal", "light", "mono", "space", "escape", "return", "hand", "sweep.txt", "fixtures", "/", ".."}
for _, s in ipairs(samples) do extra[#extra + 1] = s.object end

local function methods(name, object, skip)
	if object then sweep.methods(name, object, skip, extra) end
end

-- What blocks or ends the game: a sleep as long as a careless number, a
-- wait for the system's next event (there is none without a window), quit, and a channel's demand and supply, which wait with
-- no time-out for a value or a reader (they get their own sweep below, with
-- values waiting and a reader). A thread's wait is swept: the sample thread's
-- code returns at once.
local blocking = {
	timer = {sleep = true},
	event = {wait = true, quit = true},
	Channel = {demand = true, supply = true},
}

local steps = {
	{"audio", function() sweep.module("audio", audio, nil, extra) end},
	{"sound", function() sweep.module("sound", sound, nil, extra) end},
	{"math", function() sweep.module("math", m, nil, extra) end},
	{"thread", function() sweep.module("thread", thread, nil, extra) end},
	{"timer", function() sweep.module("timer", dido.timer, blocking.timer, extra) end},
	{"event", function() sweep.module("event", dido.event, blocking.event, extra); dido.event.clear() end},
	{"keyboard", function() sweep.module("keyboard", dido.keyboard, nil, extra) end},
	{"mouse", function() sweep.module("mouse", dido.mouse, nil, extra) end},
	{"touch", function() sweep.module("touch", dido.touch, nil, extra) end},
	{"joystick", function() sweep.module("joystick", dido.joystick, nil, extra) end},
	{"system", function() sweep.module("system", dido.system, nil, extra) end},
	{"image", function() sweep.module("image", image, nil, extra) end},
	{"font", function() sweep.module("font", font, nil, extra) end},
}
-- Every object's methods while all the samples live; then each collected by
-- hand and its methods called on what is left.
local function without(skip, more)
	local set = {}
	for k in pairs(skip or {}) do set[k] = true end
	for k in pairs(more) do set[k] = true end
	return set
end
for _, s in ipairs(samples) do
	local skip = blocking[s.object:type()]
	steps[#steps + 1] = {s.name, function() methods(s.name, s.object, without(skip, {__gc = true})) end}
end
steps[#steps + 1] = {"collected objects", function()
	for _, s in ipairs(samples) do sweep.collected(s.name, s.object, blocking[s.object:type()]) end
end}
-- The filesystem module last: mounting, unmounting and changing the identity
-- careless could hide files the steps above read.
steps[#steps + 1] = {"filesystem", function() sweep.module("filesystem", fs, nil, extra) end}

for _, step in ipairs(steps) do
	-- Which step a crash came in, for the log.
	io.stderr:write("sweeping ", step[1], "\n")
	local started = dido.timer.getTime()
	t.ok("sweep " .. step[1], step[2])
	io.stderr:write(("  %.2f s\n"):format(dido.timer.getTime() - started))
	audio.stop()
end

-- demand with a value always waiting, supply with a reader taking every value.
local channel = thread.newChannel()
local lists = sweep.lists(extra)
t.ok("demand with values waiting", function()
	for i = 1, #lists + 1 do channel:push(i) end
	sweep.methods("Channel", channel, {push = true, pop = true, supply = true, clear = true, __gc = true}, extra)
end)
channel:clear()
local reader = thread.newThread([[
	local channel = ...
	while channel:demand() ~= "stop the sweep" do end
]])
reader:start(channel)
t.ok("supply with a reader", function()
	sweep.methods("Channel", channel, {push = true, pop = true, demand = true, clear = true, __gc = true}, extra)
end)
channel:push("stop the sweep")
reader:wait()
t.eq("the reader ended well", reader:getError(), nil)
t.ok("sleeps that end", function()
	for _, s in ipairs({0, -1, -0.0, 0 / 0, -math.huge, 1e-9, 0.001}) do
		sweep.calls = sweep.calls + 1
		pcall(dido.timer.sleep, s)
	end
end)

t.eq("no C++ exception got past the bindings", sweep.faults, {})
print(("%d careless calls"):format(sweep.calls))
t.done()
