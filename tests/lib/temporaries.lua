-- The game side of tests/lib/temporaries.sh: the files planted under the app
-- home, and whether each is there.
local temporaries = {}

local function list(name)
	local paths = {}
	for line in io.lines(assert(os.getenv(name))) do paths[#paths + 1] = line end
	return paths
end

temporaries.stale = list("STALE_LIST")
temporaries.kept = list("KEPT_LIST")

-- The planted paths that are there (wanted true) or gone (false); a planted
-- link leads to a file, so it counts as there while it is.
function temporaries.present(paths, wanted)
	local home = assert(os.getenv("DIDO_APP_HOME"))
	local found = {}
	for _, path in ipairs(paths) do
		local f = io.open(home .. "/" .. path, "rb")
		if f then f:close() end
		if (f ~= nil) == wanted then found[#found + 1] = path end
	end
	return found
end

return temporaries
