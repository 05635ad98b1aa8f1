-- Two mono Sources, a static one and a stream, shared by Lua threads that all
-- turn their looping and relative switches and read them back at once (run
-- under ThreadSanitizer too). They stay idle: a playing Source's settings go
-- to OpenAL's mixer, whose own synchronisation ThreadSanitizer cannot see.
local t = require("testing")
local audio = dido.audio

local ROUNDS, THREADS = 300, 3
local sources = {
	audio.newSource("fixtures/tone-s16.wav", "static"),
	audio.newSource("fixtures/mono.ogg"),
}

local out = dido.thread.newChannel()
local threads = {}
for i = 1, THREADS do
	threads[i] = dido.thread.newThread("user.lua")
	threads[i]:start(sources, ROUNDS, out)
end
local seen = 0
for i = 1, ROUNDS do
	for _, s in ipairs(sources) do
		s:setLooping(i % 2 == 1)
		s:setRelative(i % 3 == 1)
		if i % 10 == 5 then s:clone() end
		if type(s:isLooping()) == "boolean" and type(s:isRelative()) == "boolean" then
			seen = seen + 1
		end
	end
end
local errors, counts = {}, {}
for i = 1, THREADS do
	threads[i]:wait()
	errors[#errors + 1] = threads[i]:getError()
	counts[i] = t.receive(out, 10)
end
t.eq("no thread failed", errors, {})
t.eq("every thread read every switch", counts, {ROUNDS * 2, ROUNDS * 2, ROUNDS * 2})
t.eq("so did the main thread", seen, ROUNDS * 2)

-- The last word is whoever set them last; a set and its read-back on one
-- thread agree once the others are done.
for _, s in ipairs(sources) do
	s:setLooping(false)
	s:setRelative(true)
end
t.eq("the switches read back", {sources[1]:isLooping(), sources[1]:isRelative(), sources[2]:isLooping(), sources[2]:isRelative()},
	{false, true, false, true})
t.done()
