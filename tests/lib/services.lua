-- What the services' test games share: the hooked executable's declarations,
-- the stand-in device's journal, and a runner taking one step a frame.
local ffi = require("ffi")

local cdef = assert(io.open(assert(os.getenv("DIDO_SERVICES_CDEF"))))
ffi.cdef(cdef:read("*a"))
cdef:close()

local C = ffi.C
local services = {C = C}

-- zsim_journal hands each line over once, so every line read is kept here.
local journal = ""
function services.journal()
	journal = journal .. ffi.string(C.zsim_journal())
	return journal
end
-- Drops the lines read so far: later checks see only what comes after.
function services.forget()
	journal = ""
end
-- Whether the text was logged so far.
function services.heard(text)
	return services.journal():find(text, 1, true) ~= nil
end
-- How many times the text was logged so far.
function services.times(text)
	local n = 0
	for _ in services.journal():gmatch(text:gsub("%p", "%%%0")) do n = n + 1 end
	return n
end

-- Runs each step in its own frame until it returns true, then the next; a
-- step still unfinished after 10000 frames fails the game.
function services.run(t, steps)
	local step, frames = 1, 0
	function dido.update()
		frames = frames + 1
		if frames > 10000 then
			t.truthy("step " .. step .. " finished in time", false)
			t.done()
		end
		if steps[step]() then step = step + 1 end
	end
end

return services
