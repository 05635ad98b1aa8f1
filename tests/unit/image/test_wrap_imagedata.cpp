// The ImageData chunk's fast paths, which only a Lua state running the JIT
// compiler installs: the same answers through the FFI as through C.
#include "modules/image/wrap_Image.h"
#include "testing.h"

#include <gtest/gtest.h>

#include <string>

TEST(ImageDataChunk, FastPathsWhereTheJitRuns)
{
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	dido::luax_insistpinnedthread(L);
	lua_pushcfunction(L, luaopen_dido_image);
	// This call is unprotected, so an error while opening the module would end in Lua's panic
	// handler instead of a failed expectation.
	lua_call(L, 0, 1);
	lua_setglobal(L, "image");

	// The check that the methods are Lua functions comes first, because the C versions should give
	// the same answers and the rest would pass without the fast paths. In the mapPixel step, pixel
	// (2, 1) held red 10, so the callback returns 2, 1 and 11, and alpha stays 255 though it is
	// not returned. Comparing err with marker shows that an error table passes through as the same
	// object, not as text.
	EXPECT_EQ(run(L, R"lua(
		assert(jit.status(), "this state runs the compiler")
		local d = image.newImageData(3, 2)
		local mt = getmetatable(d)
		for _, name in ipairs({"getPixel", "setPixel", "_mapPixelUnsafe", "_performAtomic", "getDimensions"}) do
			assert(debug.getinfo(mt[name], "S").what == "Lua", name .. " replaced")
		end

		d:setPixel(2, 1, 10, 20, 30)
		local r, g, b, a = d:getPixel(2, 1)
		assert(r == 10 and g == 20 and b == 30 and a == 255, "setPixel then getPixel")
		d:setPixel(0, 0, {1, 2, 3, 4})
		assert(select(4, d:getPixel(0, 0)) == 4, "table form")

		d:mapPixel(function(x, y, r, g, b, a) return x, y, r + 1 end)
		r, g, b, a = d:getPixel(2, 1)
		assert(r == 2 and g == 1 and b == 11 and a == 255, "mapPixel through the pointer")

		local ok, err = pcall(d.getPixel, d, 3, 0)
		assert(not ok and err:find("Attempt to get out-of-range pixel!", 1, true), err)
		ok, err = pcall(d.setPixel, d, 0, 0, "red", 0, 0)
		assert(not ok and err:find("bad red color component argument to ImageData:setPixel (expected number)", 1, true), err)

		local marker = {}
		ok, err = pcall(d.mapPixel, d, function() error(marker) end)
		assert(not ok and err == marker, "error value unchanged")
		assert(select("#", d:_performAtomic(function() return 1, nil, 3 end)) == 3, "every result")

		local w, h = d:getDimensions()
		assert(w == 3 and h == 2 and d:getWidth() == 3 and d:getHeight() == 2, "sizes from the cache")
	)lua"), "");

	// Closing the state also collects the images that the script left behind.
	lua_close(L);
}
