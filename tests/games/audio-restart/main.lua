-- Sources made in one cycle and kept through the restart, by a Lua thread
-- that never opened dido.audio and by a named channel's pending message, are
-- dropped in the next cycle: that cycle's audio and the one after it must
-- play on as if they had never been.
local t = require("testing")
local audio = dido.audio

local boots = (tonumber((dido.filesystem.read("boots.txt"))) or 0) + 1
dido.filesystem.write("boots.txt", tostring(boots))

local function path(name) return "fixtures/" .. name end

-- What a cycle's audio answers: a new Source of each kind plays, and volumes
-- read back what was set.
local function works(label)
	local static = audio.newSource(path("tone-s16.wav"), "static")
	local stream = audio.newSource(path("long.ogg"))
	static:setLooping(true)
	local got = {
		static:play(), stream:play(), static:isPlaying(), stream:isPlaying(),
	}
	static:setVolume(0.25)
	stream:setVolume(0.75)
	audio.setVolume(0.5)
	got[#got + 1] = static:getVolume()
	got[#got + 1] = stream:getVolume()
	got[#got + 1] = audio.getVolume()
	dido.timer.sleep(0.05)
	got[#got + 1] = static:isPlaying()
	got[#got + 1] = stream:isPlaying()
	t.eq(label, got, {true, true, true, true, 0.25, 0.75, 0.5, true, true})
	return static, stream
end

if boots == 1 then
	works("the first cycle plays")
	-- Each kind, one of them playing and one idle, into a thread's start
	-- arguments and into a named channel's queue.
	local function pair()
		local playing = audio.newSource(path("long.ogg"))
		playing:play()
		local static = audio.newSource(path("tone-s16.wav"), "static")
		static:setLooping(true)
		static:play()
		return playing, static, audio.newSource(path("mono.ogg")), audio.newSource(path("tone-s16.wav"), "static")
	end
	holder = dido.thread.newThread("holder.lua")
	holder:start(pair())
	t.eq("the holder holds them", t.receive(dido.thread.getChannel("holding"), 10), 4)
	local kept = dido.thread.getChannel("kept")
	for _, s in ipairs({pair()}) do
		kept:push(s)
	end
	-- Only the passes so far count: the restart's are the game's own.
	local _, failed = t.counts()
	dido.filesystem.write("failed.txt", tostring(failed))
	function dido.update()
		dido.event.quit()
	end
	return
end

if boots == 2 then
	t.eq("no failure in the first cycle", dido.filesystem.read("failed.txt"), "0")
	local before = {works("before the drop")}

	dido.thread.getChannel("drop"):push(true)
	t.eq("the thread dropped its Sources", t.receive(dido.thread.getChannel("dropped"), 10), true)
	local kept = dido.thread.getChannel("kept")
	local popped = {}
	while kept:getCount() > 0 do
		popped[#popped + 1] = kept:pop()
	end
	t.eq("the channel kept its Sources", #popped, 4)
	-- Kept from the last cycle, they play no more.
	t.eq("the kept Sources play no more", {popped[1]:isPlaying(), popped[2]:play(), popped[2]:isPlaying()}, {false, false, false})
	popped = nil
	collectgarbage()
	collectgarbage()

	t.eq("Sources playing before the drop play on", {before[1]:isPlaying(), before[2]:isPlaying()}, {true, true})
	works("after the drop")
	local _, failed = t.counts()
	dido.filesystem.write("failed.txt", tostring(failed))
	function dido.update()
		dido.event.quit()
	end
	return
end

t.eq("no failure in the second cycle", dido.filesystem.read("failed.txt"), "0")
works("the third cycle plays")
t.done()
