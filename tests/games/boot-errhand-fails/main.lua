-- A game's own error handler that fails, in each way HANDLER says, after an
-- error raised where RAISE_IN says (main, load or update). Neither the game's
-- error nor the handler's may vanish.
print("booted")
io.stdout:flush()

local where = os.getenv("RAISE_IN")
local how = os.getenv("HANDLER")

local handlers = {
	raises = function(msg) error("handler broke") end,
	unprintable = function(msg) error(setmetatable({}, {__tostring = function() error("x") end})) end,
	yields = function(msg) coroutine.yield() end,
	indexes = function(msg) return msg.no.such end,
}
dido.errhand = handlers[how]

-- The boot's own protected calls broken too: what reaches the engine is no text.
if how == "noxpcall" then
	xpcall = function() error(setmetatable({}, {__tostring = function() return "boom" end})) end
end

local function fail()
	error("game failed in " .. where)
end

if where == "main" then
	fail()
end

function dido.load()
	if where == "load" then
		fail()
	end
end

function dido.update()
	if where == "update" then
		fail()
	end
end
