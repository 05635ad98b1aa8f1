-- The game's own error handler sees what the error screen would: the modules are open.
function dido.errhand(msg)
	local t = require("testing")
	t.truthy("message names conf.lua", tostring(msg):find("conf.lua:13: broken conf", 1, true))
	t.truthy("modules opened before the error", dido.timer ~= nil and dido.event ~= nil)
	t.eq("main.lua did not run", rawget(_G, "main_ran"), nil)
	t.done()
end

function dido.conf(t)
	t.window = false
	t.modules.graphics = false
	error("broken conf")
end
