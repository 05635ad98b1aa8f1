-- Videos kept over a restart in a named channel play in the next boot: one
-- with a sound track (whose Source belongs to the ended boot's audio, and
-- cannot sound) as well as a silent one.
local t = require("testing")
local g = dido.graphics
local fs = dido.filesystem

local boot = (tonumber((fs.read("boots.txt"))) or 0) + 1
fs.write("boots.txt", tostring(boot))
local kept = dido.thread.getChannel("video-restart-kept")

if boot == 1 then
	kept:push({sound = g.newVideo("fixtures/av.ogv"), silent = g.newVideo("fixtures/colours.ogv")})
	function dido.update() dido.event.quit() end
	return
end

local videos = kept:pop()
t.truthy("the videos came over the restart", videos ~= nil)
-- The same as this boot makes them, to compare.
videos.newSound = g.newVideo("fixtures/av.ogv")
videos.newSilent = g.newVideo("fixtures/colours.ogv")
local frames = {}
frames[1] = function()
	for _, v in pairs(videos) do
		v:seek(0.2)
		v:play()
	end
end
for i = 2, 30 do
	frames[i] = function()
		for _, v in pairs(videos) do g.draw(v, 0, 0) end
		-- The clocks run in real time: the frames take some.
		dido.timer.sleep(0.02)
	end
end
frames[31] = function()
	t.cases("a kept video plays", {
		{name = "with sound", video = videos.sound}, {name = "silent", video = videos.silent},
		{name = "made in this boot, with sound", video = videos.newSound},
		{name = "made in this boot, silent", video = videos.newSilent},
	},
		function(c)
			return {c.video:isPlaying(), c.video:tell() > 0.2}, {true, true}
		end)
end
t.frames(frames)
