-- dido.video headless: a clip played in real time to its end and rewound, a
-- stream following an audio Source, two streams on one clock, and the errors.
local t = require("testing")
local video, audio = dido.video, dido.audio

local function path(name) return "fixtures/" .. name end
-- The worker runs on its own thread: wait for it (three seconds at most, for a busy machine).
local function waitUntil(done)
	for _ = 1, 150 do
		if done() then return true end
		dido.timer.sleep(0.02)
	end
	return done()
end
local function err(f, ...)
	local ok, e = pcall(f, ...)
	return ok and "no error" or tostring(e):gsub("^.-:%d+: ", "")
end

-- Played in real time (the clip is 2 s long).
local v = video.newVideoStream(path("c420.ogv"))
t.eq("made", {v:type(), v:typeOf("VideoStream"), v:getFilename(), v:tell(), v:isPlaying()},
	{"VideoStream", true, path("c420.ogv"), 0, false})
v:play()
local start = dido.timer.getTime()
dido.timer.sleep(1)
local elapsed = dido.timer.getTime() - start
t.near("tell follows real time", v:tell(), elapsed, 0.15)
t.eq("playing", v:isPlaying(), true)
t.eq("ends after its last frame", waitUntil(function() return not v:isPlaying() end), true)
t.truthy("the clock passed the end", v:tell() >= 1.96)
v:rewind()
t.eq("rewind plays again", waitUntil(function() return v:isPlaying() end), true)
t.truthy("from the start", v:tell() < 0.5)
v:pause()
local paused = v:tell()
dido.timer.sleep(0.1)
t.eq("a paused clock stays", v:tell(), paused)
v:seek(1.25)
t.eq("seek moves the clock", v:tell(), 1.25)

-- Following a Source: its clock is the stream's.
local source = audio.newSource(path("tone.ogg"))
local av = video.newVideoStream(path("av.ogv"))
av:setSync(source)
av:play()
t.eq("play starts the Source", {source:isPlaying(), av:isPlaying()}, {true, true})
dido.timer.sleep(0.3)
t.near("tell is the Source's", av:tell(), source:tell(), 0.05)
-- A stream seeks its Source from the engine's side, past the Lua check that
-- refuses a negative offset: the Source refuses it there too, for every kind.
t.cases("a followed Source refuses a negative or missing position", {
	{kind = "stream"}, {kind = "static"},
}, function(c)
	local s = audio.newSource(path("tone.ogg"), c.kind)
	local follower = video.newVideoStream(path("c420.ogv"))
	follower:setSync(s)
	follower:play()
	follower:seek(0.1)
	local got = {}
	for _, offset in ipairs({-1, -0.5, -math.huge, 0 / 0}) do
		follower:seek(offset)
		got[#got + 1] = math.abs(s:tell() - 0.1) < 0.05 and math.abs(follower:tell() - 0.1) < 0.05
	end
	s:stop()
	return got, {true, true, true, true}
end)
av:pause()
t.eq("pause pauses the Source", {source:isPaused(), av:isPlaying()}, {true, false})
av:play()
av:setSync()
local at = av:tell()
source:stop()
t.eq("setSync() keeps position and playing, on its own clock", {av:isPlaying(), at > 0.25}, {true, true})
dido.timer.sleep(0.1)
t.truthy("and runs on", av:tell() > at)

-- Two streams on one clock; a File object works too.
local file = dido.filesystem.newFile(path("c444.ogv"))
local other = video.newVideoStream(file)
other:setSync(v)
v:seek(0.5)
t.eq("a shared clock seeks both", other:tell(), 0.5)
other:play()
t.eq("and plays both", v:isPlaying(), true)
v:pause()
t.eq("and pauses both", other:isPlaying(), false)
t.eq("the script's File is left alone", file:isOpen(), false)
file:open("r")
t.eq("and reads from its start", file:read(4), "OggS")
file:close()

-- Dropped streams go with the worker's next passes.
for _ = 1, 3 do video.newVideoStream(path("c420.ogv")):play() end
collectgarbage()
collectgarbage()

t.cases("errors", {
	{args = {path("missing.ogv")}, message = "Could not open file"},
	{args = {path("text.ogv")}, message = "Invalid stream"},
	{args = {path("random.ogv")}, message = "Invalid stream"},
	{args = {path("cut-header.ogv")}, message = "Could not find header"},
	{args = {path("tone.ogg")}, message = "Could not find header"},
	{args = {42}, message = "filename or File expected"},
	{args = {}, message = "filename or File expected"},
}, function(c)
	local got = err(video.newVideoStream, unpack(c.args))
	return got:find(c.message, 1, true) ~= nil and c.message or got, c.message
end)
t.eq("setSync(42)", err(v.setSync, v, 42):find("Source or VideoStream or nil", 1, true) ~= nil, true)
t.eq("seek needs a number", err(v.seek, v):find("number expected", 1, true) ~= nil, true)

-- Many streams dropped at once all go in the worker's next pass. A stream
-- ahead of them whose clock is past its end decodes one frame a pass, so its
-- end (50 frames) counts passes; each stream holds its file open, so the
-- process's open files of the clip show which streams are left.
local function openFiles(name)
	local stat = io.open("/proc/self/stat")
	local pid = stat:read("*n")
	stat:close()
	local n = 0
	local list = io.popen("ls -l /proc/" .. pid .. "/fd")
	for line in list:lines() do
		if line:find(name, 1, true) then n = n + 1 end
	end
	list:close()
	return n
end
-- Made in a function of their own, so no register of this chunk keeps one,
-- with a stream behind them that is kept.
local function openDropped(n)
	local streams = {}
	for i = 1, n do streams[i] = video.newVideoStream(path("c420.ogv")) end
	local kept = video.newVideoStream(path("c422.ogv"))
	return kept, openFiles("c420.ogv")
end
local counter = video.newVideoStream(path("c420.ogv"))
local behind, opened = openDropped(300)
behind:play()
collectgarbage()
collectgarbage()
counter:seek(100)
counter:play()
t.eq("the counting stream ends", waitUntil(function() return not counter:isPlaying() end), true)
local closed = opened - openFiles("c420.ogv")
t.truthy(("the 300 dropped streams are gone (%d files closed)"):format(closed), closed >= 300)
t.eq("the one behind them plays on", waitUntil(function() return behind:tell() > 0 end), true)

-- A clock set long before the start shows the first picture and waits: the
-- worker neither rewinds the file on every pass (a second is read over and
-- over) nor, for a clock that is no number, races to the end.
local function bytesRead()
	local io_ = io.open("/proc/self/io")
	local n = tonumber(io_:read("*a"):match("rchar: (%d+)"))
	io_:close()
	return n
end
local early = video.newVideoStream(path("c420.ogv"))
early:play()
t.cases("clocks before the start or of no number", {
	{at = -1e300}, {at = -5}, {at = -math.huge}, {at = 0 / 0},
}, function(c)
	early:seek(c.at)
	dido.timer.sleep(0.05)
	local before = bytesRead()
	dido.timer.sleep(0.5)
	local read = bytesRead() - before
	return {read < 100000 or read, early:isPlaying()}, {true, true}
end)
early:seek(0.5)
t.eq("and plays on from a real position", waitUntil(function() return early:tell() > 0.6 end), true)

t.done()
