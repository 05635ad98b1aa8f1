-- ImageData methods written in Lua. Called with the type's metatable (its own
-- method table) and a light userdata pointing at the lock/unlock record.
local ImageData_mt, ffifuncspointer = ...
local ImageData = ImageData_mt

local type, error, pcall, tonumber = type, error, pcall, tonumber
local floor = math.floor

local function inside(x, y, w, h)
	return x >= 0 and x < w and y >= 0 and y < h
end

function ImageData:mapPixel(func, ix, iy, iw, ih)
	local idw, idh = self:getDimensions()

	ix = ix or 0
	iy = iy or 0
	iw = iw or idw
	ih = ih or idh

	if type(ix) ~= "number" then error("bad argument #2 to ImageData:mapPixel (expected number)", 2) end
	if type(iy) ~= "number" then error("bad argument #3 to ImageData:mapPixel (expected number)", 2) end
	if type(iw) ~= "number" then error("bad argument #4 to ImageData:mapPixel (expected number)", 2) end
	if type(ih) ~= "number" then error("bad argument #5 to ImageData:mapPixel (expected number)", 2) end
	if type(func) ~= "function" then error("bad argument #1 to ImageData:mapPixel (expected function)", 2) end

	if not (inside(ix, iy, idw, idh) and inside(ix + iw - 1, iy + ih - 1, idw, idh)) then
		error("Invalid rectangle dimensions", 2)
	end

	-- The whole mapping runs with the object locked; the lock is recursive,
	-- so func may use getPixel and setPixel on the same object.
	self:_performAtomic(self._mapPixelUnsafe, self, func, ix, iy, iw, ih)
end

-- Faster replacements through the FFI, only where the JIT compiler runs.
if type(jit) ~= "table" or not jit.status() then return end

local status, ffi = pcall(require, "ffi")
if not status then return end

pcall(ffi.cdef, [[
typedef struct Proxy Proxy;

typedef struct FFI_ImageData
{
	void (*lockMutex)(Proxy *p);
	void (*unlockMutex)(Proxy *p);
} FFI_ImageData;

typedef struct ImageData_Pixel
{
	uint8_t r, g, b, a;
} ImageData_Pixel;
]])

local ffifuncs = ffi.cast("FFI_ImageData *", ffifuncspointer)

local objectcache = setmetatable({}, {__mode = "k"})

local _getDimensions = ImageData.getDimensions
local _getPointer = ImageData.getPointer

local function getImageData(imagedata)
	local p = objectcache[imagedata]
	if p then return p end

	local width, height = _getDimensions(imagedata)
	p = {
		width = width,
		height = height,
		pointer = ffi.cast("ImageData_Pixel *", _getPointer(imagedata)),
	}
	objectcache[imagedata] = p
	return p
end

local function finishAtomic(imagedata, success, ...)
	ffifuncs.unlockMutex(imagedata)
	if not success then error((...), 3) end
	return ...
end

function ImageData:_performAtomic(...)
	ffifuncs.lockMutex(self)
	return finishAtomic(self, pcall(...))
end

function ImageData:_mapPixelUnsafe(func, ix, iy, iw, ih)
	local p = getImageData(self)
	ix, iy, iw, ih = floor(ix), floor(iy), floor(iw), floor(ih)

	local idw, pixels = p.width, p.pointer
	for y = iy, iy + ih - 1 do
		for x = ix, ix + iw - 1 do
			local t = pixels[y * idw + x]
			local r, g, b, a = func(x, y, tonumber(t.r), tonumber(t.g), tonumber(t.b), tonumber(t.a))
			t.r = r
			t.g = g
			t.b = b
			t.a = a == nil and 255 or a
		end
	end
end

function ImageData:getPixel(x, y)
	if type(x) ~= "number" then error("bad argument #1 to ImageData:getPixel (expected number)", 2) end
	if type(y) ~= "number" then error("bad argument #2 to ImageData:getPixel (expected number)", 2) end

	local p = getImageData(self)
	x, y = floor(x), floor(y)
	if not inside(x, y, p.width, p.height) then error("Attempt to get out-of-range pixel!", 2) end

	ffifuncs.lockMutex(self)
	local t = p.pointer[y * p.width + x]
	local r, g, b, a = tonumber(t.r), tonumber(t.g), tonumber(t.b), tonumber(t.a)
	ffifuncs.unlockMutex(self)
	return r, g, b, a
end

function ImageData:setPixel(x, y, r, g, b, a)
	if type(x) ~= "number" then error("bad argument #1 to ImageData:setPixel (expected number)", 2) end
	if type(y) ~= "number" then error("bad argument #2 to ImageData:setPixel (expected number)", 2) end

	local p = getImageData(self)
	x, y = floor(x), floor(y)

	if type(r) == "table" then
		local c = r
		r, g, b, a = c[1], c[2], c[3], c[4]
	end

	if type(r) ~= "number" then error("bad red color component argument to ImageData:setPixel (expected number)", 2) end
	if type(g) ~= "number" then error("bad green color component argument to ImageData:setPixel (expected number)", 2) end
	if type(b) ~= "number" then error("bad blue color component argument to ImageData:setPixel (expected number)", 2) end
	if a ~= nil and type(a) ~= "number" then
		error("bad alpha color component argument to ImageData:setPixel (expected number)", 2)
	end

	if not inside(x, y, p.width, p.height) then error("Attempt to set out-of-range pixel!", 2) end

	ffifuncs.lockMutex(self)
	local t = p.pointer[y * p.width + x]
	t.r = r
	t.g = g
	t.b = b
	t.a = a == nil and 255 or a
	ffifuncs.unlockMutex(self)
end

function ImageData:getWidth()
	return getImageData(self).width
end

function ImageData:getHeight()
	return getImageData(self).height
end

function ImageData:getDimensions()
	local p = getImageData(self)
	return p.width, p.height
end
