-- Lua half of dido.math: the module-level random functions over the module's
-- own generator.
local math, ffifuncs_pointer = ...

local rng = math._getRandomGenerator()

function math.random(...)
	return rng:random(...)
end

function math.randomNormal(...)
	return rng:randomNormal(...)
end

function math.setRandomSeed(...)
	return rng:setSeed(...)
end

function math.getRandomSeed(...)
	return rng:getSeed(...)
end

function math.setRandomState(...)
	return rng:setState(...)
end

function math.getRandomState(...)
	return rng:getState(...)
end

if type(jit) ~= "table" or not jit.status() then
	-- The interpreter gains nothing from the FFI path.
	return
end

local status, ffi = pcall(require, "ffi")
if not status then return end

pcall(ffi.cdef, [[
typedef struct FFI_Math
{
	float (*noise1)(float x);
	float (*noise2)(float x, float y);
	float (*noise3)(float x, float y, float z);
	float (*noise4)(float x, float y, float z, float w);
	float (*gammaToLinear)(float c);
	float (*linearToGamma)(float c);
} FFI_Math;
]])

local ffifuncs = ffi.cast("FFI_Math *", ffifuncs_pointer)

local type, tonumber = type, tonumber

function math.noise(x, y, z, w)
	if w ~= nil then
		return tonumber(ffifuncs.noise4(x, y, z, w))
	elseif z ~= nil then
		return tonumber(ffifuncs.noise3(x, y, z))
	elseif y ~= nil then
		return tonumber(ffifuncs.noise2(x, y))
	else
		return tonumber(ffifuncs.noise1(x))
	end
end

local function gamma(convert, r, g, b, a)
	if type(r) == "table" then
		r, g, b, a = r[1], r[2], r[3], r[4]
	end
	if r ~= nil then r = tonumber(convert(r / 255)) * 255 end
	if g ~= nil then g = tonumber(convert(g / 255)) * 255 end
	if b ~= nil then b = tonumber(convert(b / 255)) * 255 end
	return r, g, b, a
end

function math.gammaToLinear(r, g, b, a)
	return gamma(ffifuncs.gammaToLinear, r, g, b, a)
end

function math.linearToGamma(r, g, b, a)
	return gamma(ffifuncs.linearToGamma, r, g, b, a)
end
