-- Lua half of RandomGenerator: random() and its integer forms over the native _random.
local RandomGenerator_mt, ffifuncs_pointer = ...
local RandomGenerator = RandomGenerator_mt.__index

local type, tonumber, error = type, tonumber, error
local floor = math.floor

local _random = RandomGenerator._random

-- The largest double below 1: a draw of exactly 1 must still land in the top bucket.
local BELOW_ONE = 1 - 2^-53

local function getrandom(r, l, u)
	if u ~= nil then
		if type(l) ~= "number" then
			error("bad argument #1 to 'random' (number expected)", 2)
		end
		if type(u) ~= "number" then
			error("bad argument #2 to 'random' (number expected)", 2)
		end
		if r >= 1 then r = BELOW_ONE end
		return floor(r * (u - l + 1)) + l
	elseif l ~= nil then
		if type(l) ~= "number" then
			error("bad argument #1 to 'random' (number expected)", 2)
		end
		if r >= 1 then r = BELOW_ONE end
		return floor(r * l) + 1
	else
		return r
	end
end

function RandomGenerator:random(l, u)
	return getrandom(_random(self), l, u)
end

if type(jit) ~= "table" or not jit.status() then
	-- The interpreter gains nothing from the FFI path.
	return
end

local status, ffi = pcall(require, "ffi")
if not status then return end

pcall(ffi.cdef, [[
typedef struct Proxy Proxy;

typedef struct FFI_RandomGenerator
{
	double (*random)(Proxy *p);
} FFI_RandomGenerator;
]])

local ffifuncs = ffi.cast("FFI_RandomGenerator *", ffifuncs_pointer)

function RandomGenerator:random(l, u)
	return getrandom(tonumber(ffifuncs.random(self)), l, u)
end
