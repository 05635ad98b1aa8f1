-- An identity that would lead out of the save folders: the boot must fail to set it.
function dido.errhand(msg)
	local t = require("testing")
	local fs = dido.filesystem
	t.truthy("the boot reports the identity: " .. tostring(msg), tostring(msg):find("Could not set write directory.", 1, true))
	t.eq("the provisional identity stays", fs.getIdentity(), "game")
	t.eq("main.lua did not run", rawget(_G, "main_ran"), nil)
	t.eq("writes still go to the provisional save folder", fs.write("after.txt", "x"), true)
	t.eq("which is DIDO/game", fs.getRealDirectory("after.txt"), fs.getAppdataDirectory() .. "/DIDO/game")
	t.done()
end

function dido.conf(t)
	t.identity = "../escape"
	t.window = false
	t.modules.window = false
	t.modules.graphics = false
	t.modules.audio = false
	t.modules.sound = false
	t.modules.physics = false
	t.modules.joystick = false
	t.modules.video = false
	t.modules.font = false
	t.modules.image = false
end
