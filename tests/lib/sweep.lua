-- Calls functions and methods with careless arguments, as a script with a bug
-- might. Each call may return or raise a Lua error; none may crash, hang or
-- trip the sanitizers (the test build stops on the first report).
--
--   sweep.fn(name, fn, extra)        every argument list for one function
--   sweep.module(name, tbl, skip, extra)  each function of a module table
--   sweep.methods(name, object, skip, extra)  each method of an object
--   sweep.collected(name, object, skip)  its collector by hand, then its methods
--
-- extra: more values to try (objects of the module under test, say);
-- skip: a set of names left alone (they block, quit, or end the object early).
-- sweep.faults lists the calls whose error shows a C++ exception escaped.
local sweep = {}

-- Values that reach the edges of number conversions, texts and tables.
sweep.values = {
	true, false,
	0, -0.0, 1, -1, 0.5, 3.7, -3.7, 255, 65536, 2 ^ 31 - 1, 2 ^ 31, -2 ^ 31, -2 ^ 31 - 1, 2 ^ 32,
	2 ^ 53, -2 ^ 53, 2 ^ 63, 1e300, -1e300, math.huge, -math.huge, 0 / 0,
	"", "a", "0", "1e9", "\0", "\255\254", ("x"):rep(65536),
	{}, {1, 2, 3}, {0 / 0, math.huge, -1}, {{}}, {[2 ^ 40] = 1}, {"a", "b"},
	setmetatable({}, {__index = function() error("no such field") end}),
	function() end, coroutine.create(function() end), io.stdout,
}

sweep.calls = 0

-- Errors that mean a C++ exception got past the bindings (LuaJIT's text for
-- one it caught itself, or a standard library's own message): an allocation
-- of a size nothing checked, say. Each is kept as "name: message".
sweep.escapes = {"^C%+%+ exception", "bad_alloc", "bad_array_new_length", "vector::", "basic_string"}
sweep.faults = {}

local function escaped(name, err)
	local text = tostring(err)
	for _, pattern in ipairs(sweep.escapes) do
		if text:find(pattern) then
			if #sweep.faults < 50 then sweep.faults[#sweep.faults + 1] = name .. ": " .. text end
			return
		end
	end
end

-- Argument lists: none; one value; the value in every place; the value in
-- one place among plain numbers (which most bindings take, so the call gets
-- past the arguments before it, or reaches the ones after it).
function sweep.lists(extra)
	local values = {}
	for _, v in ipairs(sweep.values) do values[#values + 1] = v end
	for _, v in ipairs(extra or {}) do values[#values + 1] = v end
	local lists = {{n = 0}}
	for _, v in ipairs(values) do
		lists[#lists + 1] = {v, n = 1}
		lists[#lists + 1] = {v, v, v, v, n = 4}
		for at = 1, 4 do
			local args = {1, 1, 1, 1, n = 4}
			args[at] = v
			lists[#lists + 1] = args
		end
	end
	return lists
end

local unpack = unpack or table.unpack

-- Calls fn with each list, self first when given.
local function callAll(name, fn, lists, self)
	for _, args in ipairs(lists) do
		sweep.calls = sweep.calls + 1
		local ok, err
		if self ~= nil then
			ok, err = pcall(fn, self, unpack(args, 1, args.n))
		else
			ok, err = pcall(fn, unpack(args, 1, args.n))
		end
		if not ok then escaped(name, err) end
	end
end

function sweep.fn(name, fn, extra)
	callAll(name, fn, sweep.lists(extra))
end

local function sortedNames(tbl, skip)
	local names = {}
	for k, v in pairs(tbl) do
		if type(k) == "string" and type(v) == "function" and not (skip and skip[k]) then
			names[#names + 1] = k
		end
	end
	-- Metamethods last: __gc releases the object, which would leave the
	-- other methods only their released-object error to reach.
	table.sort(names, function(a, b)
		local ma, mb = a:sub(1, 2) == "__", b:sub(1, 2) == "__"
		if ma ~= mb then return mb end
		return a < b
	end)
	return names
end

function sweep.module(name, tbl, skip, extra)
	local lists = sweep.lists(extra)
	for _, k in ipairs(sortedNames(tbl, skip)) do
		callAll(name .. "." .. k, tbl[k], lists)
	end
end

-- Methods come from the object's metatable (its __index table when it has one).
local function methodsOf(object)
	local mt = getmetatable(object)
	return mt and (type(mt.__index) == "table" and mt.__index or mt)
end

function sweep.methods(name, object, skip, extra)
	local index = methodsOf(object)
	if not index then return end
	local lists = sweep.lists(extra)
	for _, k in ipairs(sortedNames(index, skip)) do
		callAll(name .. ":" .. k, index[k], lists, object)
		-- And called without its object, or on another type's.
		callAll(name .. ":" .. k, index[k], {{n = 0}, {1, n = 1}, {io.stdout, n = 1}})
	end
end

-- The collector called by hand, as a script may, then every method on the
-- object it left behind (for a game that swept the methods with skip.__gc, so
-- every object stays alive as an argument until all are swept).
function sweep.collected(name, object, skip)
	local index = methodsOf(object)
	if not (index and index.__gc) then return end
	callAll(name .. ":__gc", index.__gc, {{n = 0}, {1, n = 1}, {n = 0}}, object)
	for _, k in ipairs(sortedNames(index, skip)) do
		callAll(name .. ":" .. k, index[k], {{n = 0}, {1, 1, 1, 1, n = 4}}, object)
	end
end

return sweep
