// dido.image beside the raw work: PNG decode of a 2048 x 2048 image through
// dido.image against lodepng (its own inflate) and libpng called directly;
// TGA encode and paste against memcpy of the same bytes. The ratios
// (engine time / baseline time) print at the end.
#include "common/runtime.h"
#include "modules/filesystem/FileData.h"
#include "modules/image/ImageData.h"
#include "modules/image/wrap_Image.h"
#include "modules/image/magpie/PNGHandler.h"

#include <benchmark/benchmark.h>
#include <lodepng.h>
#include <png.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace dido;

namespace
{

const int SIZE = 2048;
const double PIXEL_BYTES = (double) SIZE * SIZE * 4;

// Game art: flat areas and gradients, with a band of noise (a quarter of the rows).
const std::vector<uint8_t> &pixels()
{
	static std::vector<uint8_t> p;
	if (p.empty())
	{
		p.resize((size_t) PIXEL_BYTES);
		uint32_t x = 7;
		for (int y = 0; y < SIZE; y++)
		{
			for (int i = 0; i < SIZE; i++)
			{
				uint8_t *q = &p[((size_t) y * SIZE + i) * 4];
				if (y % 512 < 128)
				{
					x = x * 1103515245u + 12345u;
					q[0] = (uint8_t) (x >> 24);
					q[1] = (uint8_t) (x >> 16);
					q[2] = (uint8_t) (i + y);
					q[3] = 255;
				}
				else if ((i / 256 + y / 256) % 2)
				{
					q[0] = 40, q[1] = 90, q[2] = 200, q[3] = 255;
				}
				else
				{
					q[0] = (uint8_t) (i / 8), q[1] = (uint8_t) (y / 8), q[2] = 128, q[3] = (uint8_t) (255 - i / 16);
				}
			}
		}
	}
	return p;
}

// The same picture as a PNG file, encoded once by lodepng's defaults.
const std::vector<unsigned char> &pngFile()
{
	static std::vector<unsigned char> file;
	if (file.empty())
	{
		lodepng::encode(file, pixels(), SIZE, SIZE);
		printf("bench PNG: %d x %d, %zu bytes (raw %zu)\n", SIZE, SIZE, file.size(), pixels().size());
	}
	return file;
}

struct Ratios
{
	std::map<std::string, double> best;

	void record(const std::string &name, double seconds)
	{
		auto it = best.find(name);
		if (it == best.end() || seconds < it->second)
			best[name] = seconds;
	}

	~Ratios()
	{
		const char *pairs[][2] = {
			{"png decode, dido.image", "png decode, lodepng"},
			{"png decode, dido.image", "png decode, libpng"},
			{"png decode, dido.image", "png decode, growth rule only"},
			{"tga encode, ImageData:encode", "memcpy of the pixels"},
			{"paste, whole image", "memcpy of the pixels"},
			{"paste, 1024x1024 rows", "memcpy of 1024x1024 rows"},
		};
		printf("\n%-30s %12s %26s %12s %8s\n", "engine", "ms", "baseline", "ms", "ratio");
		for (auto &p : pairs)
		{
			auto a = best.find(p[0]), b = best.find(p[1]);
			if (a == best.end() || b == best.end())
				continue;
			printf("%-30s %12.3f %26s %12.3f %7.2fx\n", p[0], a->second * 1e3, p[1], b->second * 1e3, a->second / b->second);
		}
	}
};

Ratios ratios;

template <typename F>
void timed(benchmark::State &state, const char *name, double bytes, F body)
{
	for (auto _ : state)
	{
		auto start = std::chrono::steady_clock::now();
		body();
		std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
		ratios.record(name, took.count());
	}
	state.SetBytesProcessed((int64_t) (state.iterations() * bytes));
}

// A Lua state with dido.image open and the PNG file as the global FileData `png`.
lua_State *imageState()
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_pushcfunction(L, luaopen_dido_image);
	lua_call(L, 0, 1);
	lua_setglobal(L, "image");

	const auto &file = pngFile();
	auto *fd = new filesystem::FileData(file.size(), "bench.png");
	memcpy(fd->getData(), file.data(), file.size());
	luax_pushtype(L, TYPE_FILE_DATA, fd);
	fd->release();
	lua_setglobal(L, "png");
	return L;
}

void BM_PngDecodeDido(benchmark::State &state)
{
	lua_State *L = imageState();
	luaL_loadstring(L, "local d = image.newImageData(png) return d:getWidth()");
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	timed(state, "png decode, dido.image", PIXEL_BYTES, [&]() {
		lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
		lua_call(L, 0, 1);
		benchmark::DoNotOptimize(lua_tointeger(L, -1));
		lua_pop(L, 1);
		lua_gc(L, LUA_GCCOLLECT, 0); // frees the 16 MB block now, inside the timing as a game would pay it
	});
	lua_close(L);
}
BENCHMARK(BM_PngDecodeDido)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngDecodeLodepng(benchmark::State &state)
{
	const auto &file = pngFile();
	timed(state, "png decode, lodepng", PIXEL_BYTES, [&]() {
		unsigned char *out = nullptr;
		unsigned w = 0, h = 0;
		if (lodepng_decode32(&out, &w, &h, file.data(), file.size()) != 0)
			abort();
		benchmark::DoNotOptimize(out[0]);
		free(out);
	});
}
BENCHMARK(BM_PngDecodeLodepng)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's zlib hook without the header's size: the buffer starts at
// twice the input and grows in place, within what the input can hold.
void BM_PngDecodeGrowthOnly(benchmark::State &state)
{
	const auto &file = pngFile();
	timed(state, "png decode, growth rule only", PIXEL_BYTES, [&]() {
		lodepng::State s;
		s.info_raw.colortype = LCT_RGBA;
		s.info_raw.bitdepth = 8;
		s.decoder.zlibsettings.custom_zlib = image::magpie::zlibDecompress;
		unsigned char *out = nullptr;
		unsigned w = 0, h = 0;
		if (lodepng_decode(&out, &w, &h, &s, file.data(), file.size()) != 0)
			abort();
		benchmark::DoNotOptimize(out[0]);
		free(out);
	});
}
BENCHMARK(BM_PngDecodeGrowthOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// libpng's simplified API, looked up at run time: the engine does not link libpng.
struct LibPng
{
	decltype(&png_image_begin_read_from_memory) begin = nullptr;
	decltype(&png_image_finish_read) finish = nullptr;
	decltype(&png_image_free) release = nullptr;

	LibPng()
	{
		void *lib = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
		if (lib == nullptr)
			return;
		begin = (decltype(begin)) dlsym(lib, "png_image_begin_read_from_memory");
		finish = (decltype(finish)) dlsym(lib, "png_image_finish_read");
		release = (decltype(release)) dlsym(lib, "png_image_free");
	}
};

void BM_PngDecodeLibpng(benchmark::State &state)
{
	static LibPng png;
	if (png.begin == nullptr || png.finish == nullptr)
	{
		state.SkipWithError("libpng16.so.16 not found");
		return;
	}
	const auto &file = pngFile();
	timed(state, "png decode, libpng", PIXEL_BYTES, [&]() {
		png_image image;
		memset(&image, 0, sizeof(image));
		image.version = PNG_IMAGE_VERSION;
		if (!png.begin(&image, file.data(), file.size()))
			abort();
		image.format = PNG_FORMAT_RGBA;
		std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
		if (!png.finish(&image, nullptr, out.data(), 0, nullptr))
			abort();
		benchmark::DoNotOptimize(out[0]);
	});
}
BENCHMARK(BM_PngDecodeLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 2048 x 2048 ImageData holding the picture, left on the Lua stack.
image::ImageData *newImage(lua_State *L)
{
	luaL_dostring(L, "return image.newImageData(2048, 2048)");
	image::ImageData *d = image::luax_checkimagedata(L, -1);
	memcpy(d->getData(), pixels().data(), d->getSize());
	return d;
}

void BM_TgaEncode(benchmark::State &state)
{
	lua_State *L = imageState();
	newImage(L);
	lua_setglobal(L, "img");
	luaL_loadstring(L, "return img:encode('tga')");
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	timed(state, "tga encode, ImageData:encode", PIXEL_BYTES, [&]() {
		lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
		lua_call(L, 0, 1);
		benchmark::DoNotOptimize(lua_touserdata(L, -1));
		lua_pop(L, 1);
		lua_gc(L, LUA_GCCOLLECT, 0);
	});
	lua_close(L);
}
BENCHMARK(BM_TgaEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyPixels(benchmark::State &state)
{
	const auto &src = pixels();
	std::vector<uint8_t> dst(src.size());
	timed(state, "memcpy of the pixels", PIXEL_BYTES, [&]() {
		memcpy(dst.data(), src.data(), src.size());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_MemcpyPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PasteWhole(benchmark::State &state)
{
	lua_State *L = imageState();
	image::ImageData *src = newImage(L);
	image::ImageData *dst = newImage(L);
	timed(state, "paste, whole image", PIXEL_BYTES, [&]() {
		dst->paste(src, 0, 0, 0, 0, SIZE, SIZE);
		benchmark::ClobberMemory();
	});
	lua_close(L);
}
BENCHMARK(BM_PasteWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1024 x 1024 rectangle: one copy per row in both.
void BM_PastePart(benchmark::State &state)
{
	lua_State *L = imageState();
	image::ImageData *src = newImage(L);
	image::ImageData *dst = newImage(L);
	timed(state, "paste, 1024x1024 rows", 1024.0 * 1024 * 4, [&]() {
		dst->paste(src, 512, 512, 100, 100, 1024, 1024);
		benchmark::ClobberMemory();
	});
	lua_close(L);
}
BENCHMARK(BM_PastePart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyRows(benchmark::State &state)
{
	const auto &src = pixels();
	std::vector<uint8_t> dst(src.size());
	timed(state, "memcpy of 1024x1024 rows", 1024.0 * 1024 * 4, [&]() {
		for (int i = 0; i < 1024; i++)
			memcpy(&dst[((size_t) (512 + i) * SIZE + 512) * 4], &src[((size_t) (100 + i) * SIZE + 100) * 4], 1024 * 4);
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous
