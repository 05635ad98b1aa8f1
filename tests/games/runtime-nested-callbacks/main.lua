-- Callbacks that call back into the engine without end get a Lua error a
-- script can catch, on the main thread and on Lua threads, instead of running
-- the C stack out.
local t = require("testing")
local nesting = require("nesting")

local limit

local function check(where, results, shallow)
	for i, r in ipairs(results) do
		local kind = nesting.kinds[i]
		local label = where .. ", " .. r.name
		t.eq(label .. ": same kind", r.name, kind.name)
		limit = limit or tonumber(r.err:match("Callbacks nested too deep %(more than (%d+) levels%)"))
		local expected = kind.err or ("Callbacks nested too deep (more than %d levels)"):format(limit or -1)
		t.truthy(label .. ": the error, got " .. t.show(r.err), r.err:find(expected, 1, true))
		t.eq(label .. ": the depth", r.depth, math.floor((limit or 0) / (kind.calls or 1)))
		t.eq(label .. ": the same depth again", r.again, r.depth)
	end
	t.eq(where .. ": a game's few levels run through", shallow,
		"mapPixel performAtomic rayCast query beginContact")
end

local out = dido.thread.newChannel()
local worker = dido.thread.newThread("worker.lua")
worker:start(out)

check("main thread", nesting.run(), table.concat(nesting.shallow(), " "))
t.truthy("the limit lies far above a game's nesting", limit and limit >= 32)

local results, shallow = {}, nil
while true do
	local r = t.receive(out, 120)
	if r == nil or r == "done" then break end
	if type(r) == "table" then results[#results + 1] = r else shallow = r end
end
worker:wait()
t.eq("the thread ran through", worker:getError(), nil)
-- The thread has no graphics and no joystick.
local kinds = 0
for _, kind in ipairs(nesting.kinds) do
	if not kind.main then kinds = kinds + 1 end
end
t.eq("the thread reported every kind", #results, kinds)
check("Lua thread", results, shallow)

t.done()
