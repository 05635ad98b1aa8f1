-- SoundData methods through the FFI. Called with the type's metatable (its own
-- method table); replaces methods only where the JIT compiler runs.
local SoundData_mt = ...
local SoundData = SoundData_mt.__index

local type, error, pcall, setmetatable = type, error, pcall, setmetatable
local floor, min, max = math.floor, math.min, math.max

if type(jit) ~= "table" or not jit.status() then return end

local status, ffi = pcall(require, "ffi")
if not status then return end

local tonumber = tonumber

-- The native methods the cache is filled from.
local getBitDepth = SoundData.getBitDepth
local getSampleCount = SoundData.getSampleCount
local getSampleRate = SoundData.getSampleRate
local getChannels = SoundData.getChannels
local getDuration = SoundData.getDuration

local objectcache = setmetatable({}, {
	__mode = "k",
	__index = function(self, sounddata)
		local bytedepth = getBitDepth(sounddata) / 8
		local pointertype = bytedepth == 2 and "int16_t *" or "uint8_t *"
		local p = {
			bytedepth = bytedepth,
			pointer = ffi.cast(pointertype, sounddata:getPointer()),
			size = sounddata:getSize(),
			maxvalue = bytedepth == 2 and 0x7FFF or 0x7F,
			samplecount = getSampleCount(sounddata),
			samplerate = getSampleRate(sounddata),
			channels = getChannels(sounddata),
			duration = getDuration(sounddata),
		}
		rawset(self, sounddata, p)
		return p
	end,
})

function SoundData:getSample(i)
	if type(i) ~= "number" then error("bad argument #1 to SoundData:getSample (expected number)", 2) end
	local p = objectcache[self]
	i = floor(i)
	if not (i >= 0 and i < p.size / p.bytedepth) then
		error("Attempt to get out-of-range sample!", 2)
	end
	if p.bytedepth == 2 then
		return tonumber(p.pointer[i]) / p.maxvalue
	end
	return (tonumber(p.pointer[i]) - 128) / 127
end

function SoundData:setSample(i, sample)
	if type(i) ~= "number" then error("bad argument #1 to SoundData:setSample (expected number)", 2) end
	if type(sample) ~= "number" then error("bad argument #2 to SoundData:setSample (expected number)", 2) end
	local p = objectcache[self]
	i = floor(i)
	if not (i >= 0 and i < p.size / p.bytedepth) then
		error("Attempt to set out-of-range sample!", 2)
	end
	-- Clamped as the native method does; NaN stores silence.
	if sample ~= sample then sample = 0 end
	sample = min(max(sample, -1), 1)
	if p.bytedepth == 2 then
		p.pointer[i] = sample * p.maxvalue
	else
		-- Through a single-precision float, as the native method converts.
		p.pointer[i] = tonumber(ffi.new("float", sample * 127 + 128))
	end
end

function SoundData:getBitDepth() return objectcache[self].bytedepth * 8 end
function SoundData:getSampleCount() return objectcache[self].samplecount end
function SoundData:getSampleRate() return objectcache[self].samplerate end
function SoundData:getChannels() return objectcache[self].channels end
function SoundData:getDuration() return objectcache[self].duration end
