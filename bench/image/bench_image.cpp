// dido.image through Lua beside the raw work on the same 2048 x 2048 picture:
// PNG decode against lodepng (its own inflate, and libdeflate through the
// plainest hook) and libpng, PNG encode against
// lodepng writing the same colour type through zlib, TGA encode against a
// plain C writer, and paste against memcpy of the same rows.
#include "common/runtime.h"
#include "compare.h"
#include "modules/filesystem/FileData.h"
#include "modules/image/wrap_Image.h"
#include "modules/image/magpie/PNGHandler.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <lodepng.h>
#include <png.h>
#include <zlib.h>

#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace dido;
using bench::cpuTimeOf;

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
		lodepng::encode(file, pixels(), SIZE, SIZE);
	return file;
}

void check(lua_State *L, int status)
{
	if (status != 0)
		throw bench::Failure(lua_tostring(L, -1));
}

// Empty when the bytes are the picture's, else what differs.
std::string samePicture(const std::string &who, const void *p, size_t size)
{
	if (p == nullptr)
		return who + " made nothing";
	if (size != pixels().size())
		return who + " made " + std::to_string(size) + " bytes, not " + std::to_string(pixels().size());
	return memcmp(p, pixels().data(), size) == 0 ? "" : who + "'s pixels differ from the picture";
}

// A buffer the raw side made, kept until its turn is checked.
struct Kept
{
	unsigned char *p = nullptr;
	size_t size = 0;
	void reset(unsigned char *q = nullptr, size_t n = 0)
	{
		free(p);
		p = q;
		size = n;
	}
	~Kept() { free(p); }
};

// dido.image as `image`, the PNG file as the FileData `png`, and two
// ImageData holding the picture as `img` and `dst`.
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

	for (const char *name : {"img", "dst"})
	{
		check(L, luaL_dostring(L, "return image.newImageData(2048, 2048)"));
		lua_getfield(L, -1, "getPointer");
		lua_pushvalue(L, -2);
		check(L, lua_pcall(L, 1, 1, 0));
		memcpy(lua_touserdata(L, -1), pixels().data(), pixels().size());
		lua_pop(L, 1);
		lua_setglobal(L, name);
	}
	return L;
}

// A chunk run once per turn; for a chunk that makes objects, the collection
// frees them inside the timing, as a game pays it. A chunk that keeps its
// result in the global `last` has it freed after its check, on both sides
// alike (see takeLast).
struct Chunk
{	// Passed to compare by std::ref: a copy would keep its own result.
	Chunk(const Chunk &) = delete;
	Chunk &operator=(const Chunk &) = delete;


	lua_State *L;
	int fn;
	bool collect;

	Chunk(lua_State *L, const char *code, bool collect = true) : L(L), collect(collect)
	{
		check(L, luaL_loadstring(L, code));
		fn = luaL_ref(L, LUA_REGISTRYINDEX);
	}

	double operator()()
	{
		return cpuTimeOf([&] {
			lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
			check(L, lua_pcall(L, 0, 0, 0));
			if (collect)
				lua_gc(L, LUA_GCCOLLECT, 0);
		});
	}
};

// The Data the engine's chunk kept in `last`, handed to f, then dropped.
template <typename F>
std::string takeLast(lua_State *L, F f)
{
	lua_getglobal(L, "last");
	Data *d = luax_totype<Data>(L, -1, TYPE_DATA);
	std::string why = d != nullptr ? f(d->getData(), d->getSize()) : "the engine kept no Data";
	lua_pop(L, 1);
	check(L, luaL_dostring(L, "last = nil"));
	lua_gc(L, LUA_GCCOLLECT, 0);
	return why;
}

bench::Figure bulk(const char *name, double bytes)
{
	bench::Figure f;
	f.name = name;
	f.items = bytes / 1048576.0;
	f.unit = "MB";
	return f;
}

double lodepngDecode(Kept &kept)
{
	const auto &file = pngFile();
	kept.reset();
	return cpuTimeOf([&] {
		unsigned char *out = nullptr;
		unsigned w = 0, h = 0;
		if (lodepng_decode32(&out, &w, &h, file.data(), file.size()) != 0)
			throw bench::Failure("lodepng could not decode");
		kept.reset(out, (size_t) w * h * 4);
	});
}

// Both sides decoded the picture.
bench::Check decodedBoth(lua_State *L, Kept &kept)
{
	return [L, &kept] {
		std::string why = takeLast(L, [](const void *p, size_t n) { return samePicture("the engine", p, n); });
		why += samePicture("the raw side", kept.p, kept.size);
		kept.reset();
		return why;
	};
}

void BM_PngDecodeLodepng(benchmark::State &state)
{
	lua_State *L = imageState();
	Chunk engine(L, "last = image.newImageData(png)");
	Kept kept;
	bench::compare(state, bulk("png decode against lodepng", PIXEL_BYTES), std::ref(engine), [&] { return lodepngDecode(kept); },
		decodedBoth(L, kept));
	lua_close(L);
}
DIDO_FIGURE(BM_PngDecodeLodepng);

// The plainest libdeflate hook: one call into a buffer of the size the
// header gives, handed over in the custom context.
unsigned libdeflateHook(unsigned char **out, size_t *outsize, const unsigned char *in, size_t insize,
	const LodePNGDecompressSettings *settings)
{
	size_t expected = *(const size_t *) settings->custom_context;
	unsigned char *buffer = (unsigned char *) malloc(expected);
	libdeflate_decompressor *d = libdeflate_alloc_decompressor();
	libdeflate_result r = libdeflate_zlib_decompress(d, in, insize, buffer, expected, nullptr);
	libdeflate_free_decompressor(d);
	if (r != LIBDEFLATE_SUCCESS)
	{
		free(buffer);
		return 1;
	}
	*out = buffer;
	*outsize = expected;
	return 0;
}

double lodepngLibdeflateDecode(Kept &kept)
{
	const auto &file = pngFile();
	kept.reset();
	return cpuTimeOf([&] {
		unsigned w = 0, h = 0;
		lodepng::State header;
		if (lodepng_inspect(&w, &h, &header, file.data(), file.size()) != 0 || header.info_png.interlace_method != 0)
			throw bench::Failure("the picture is not a plain PNG");
		size_t expected = (size_t) h * (1 + ((size_t) w * lodepng_get_bpp(&header.info_png.color) + 7) / 8);

		lodepng::State s;
		s.info_raw.colortype = LCT_RGBA;
		s.info_raw.bitdepth = 8;
		s.decoder.zlibsettings.custom_zlib = libdeflateHook;
		s.decoder.zlibsettings.custom_context = &expected;
		unsigned char *out = nullptr;
		if (lodepng_decode(&out, &w, &h, &s, file.data(), file.size()) != 0)
			throw bench::Failure("lodepng with libdeflate could not decode");
		kept.reset(out, (size_t) w * h * 4);
	});
}

void BM_PngDecodeLibdeflate(benchmark::State &state)
{
	lua_State *L = imageState();
	Chunk engine(L, "last = image.newImageData(png)");
	Kept kept;
	bench::compare(state, bulk("png decode against lodepng + libdeflate", PIXEL_BYTES), std::ref(engine),
		[&] { return lodepngLibdeflateDecode(kept); }, decodedBoth(L, kept));
	lua_close(L);
}
DIDO_FIGURE(BM_PngDecodeLibdeflate);

// The engine's zlib hook without the header's size: the buffer starts at
// twice the input and grows in place, within what the input can hold.
void BM_PngDecodeGrowthOnly(benchmark::State &state)
{
	const auto &file = pngFile();
	Kept hooked, plain;
	auto growth = [&] {
		hooked.reset();
		return cpuTimeOf([&] {
			lodepng::State s;
			s.info_raw.colortype = LCT_RGBA;
			s.info_raw.bitdepth = 8;
			s.decoder.zlibsettings.custom_zlib = image::magpie::zlibDecompress;
			unsigned char *out = nullptr;
			unsigned w = 0, h = 0;
			if (lodepng_decode(&out, &w, &h, &s, file.data(), file.size()) != 0)
				throw bench::Failure("the hooked decode failed");
			hooked.reset(out, (size_t) w * h * 4);
		});
	};
	bench::Figure f = bulk("png decode, inflate hook without the size", PIXEL_BYTES);
	f.goal = 0;
	bench::compare(state, f, growth, [&] { return lodepngDecode(plain); }, [&] {
		std::string why = samePicture("the hooked decode", hooked.p, hooked.size) + samePicture("lodepng", plain.p, plain.size);
		hooked.reset();
		plain.reset();
		return why;
	});
}
DIDO_FIGURE(BM_PngDecodeGrowthOnly);

// libpng's simplified API, looked up at run time: the engine does not link libpng.
struct LibPng
{
	decltype(&png_image_begin_read_from_memory) begin = nullptr;
	decltype(&png_image_finish_read) finish = nullptr;

	LibPng()
	{
		void *lib = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
		if (lib == nullptr)
			return;
		begin = (decltype(begin)) dlsym(lib, "png_image_begin_read_from_memory");
		finish = (decltype(finish)) dlsym(lib, "png_image_finish_read");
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
	lua_State *L = imageState();
	Chunk engine(L, "last = image.newImageData(png)");
	Kept kept;
	auto raw = [&] {
		kept.reset();
		return cpuTimeOf([&] {
			png_image image;
			memset(&image, 0, sizeof(image));
			image.version = PNG_IMAGE_VERSION;
			if (!png.begin(&image, file.data(), file.size()))
				throw bench::Failure("libpng could not read the header");
			image.format = PNG_FORMAT_RGBA;
			unsigned char *out = (unsigned char *) malloc(PNG_IMAGE_SIZE(image));
			kept.reset(out, PNG_IMAGE_SIZE(image));
			if (!png.finish(&image, nullptr, out, 0, nullptr))
				throw bench::Failure("libpng could not decode");
		});
	};
	bench::compare(state, bulk("png decode against libpng", PIXEL_BYTES), std::ref(engine), std::ref(raw), decodedBoth(L, kept));
	lua_close(L);
}
DIDO_FIGURE(BM_PngDecodeLibpng);

long minorFaults()
{
	rusage u;
	getrusage(RUSAGE_THREAD, &u);
	return u.ru_minflt;
}

// Page faults of one decode: what its allocations cost beyond the inflate.
void BM_PngDecodeFaults(benchmark::State &state)
{
	lua_State *L = imageState();
	Chunk chunk(L, "last = image.newImageData(png)");
	Kept kept;
	// Freed memory goes back to the system first, so each decode starts as a
	// game's first load does.
	auto faults = [](const std::function<double()> &run) {
		malloc_trim(0);
		long before = minorFaults();
		run();
		return (double) (minorFaults() - before);
	};
	bench::Figure f;
	f.name = "png decode page faults against lodepng";
	f.unit = "fault";
	f.counts = true;
	f.turns = 9;
	bench::compare(state, f, [&] { return faults(std::ref(chunk)); }, [&] { return faults([&] { return lodepngDecode(kept); }); },
		decodedBoth(L, kept));
	lua_close(L);
}
DIDO_FIGURE(BM_PngDecodeFaults);

unsigned zlibHook(unsigned char **out, size_t *outsize, const unsigned char *in, size_t insize, const LodePNGCompressSettings *)
{
	uLongf length = compressBound((uLong) insize);
	*out = (unsigned char *) malloc(length);
	if (compress(*out, &length, in, (uLong) insize) != Z_OK)
		return 1;
	*outsize = length;
	return 0;
}

void BM_PngEncode(benchmark::State &state)
{
	lua_State *L = imageState();
	Chunk engine(L, "last = img:encode('png')");
	Kept kept;
	auto raw = [&] {
		kept.reset();
		return cpuTimeOf([&] {
			lodepng::State s;
			s.info_raw.colortype = LCT_RGBA;
			s.info_raw.bitdepth = 8;
			s.info_png.color.colortype = LCT_RGBA;
			s.info_png.color.bitdepth = 8;
			s.encoder.zlibsettings.custom_zlib = zlibHook;
			unsigned char *out = nullptr;
			size_t size = 0;
			if (lodepng_encode(&out, &size, pixels().data(), SIZE, SIZE, &s) != 0)
				throw bench::Failure("lodepng could not encode");
			kept.reset(out, size);
		});
	};
	bench::Figure f = bulk("png encode against lodepng + zlib", PIXEL_BYTES);
	f.turns = 5;
	// Both files decode to the picture.
	auto decodes = [](const std::string &who, const void *file, size_t size) {
		unsigned char *out = nullptr;
		unsigned w = 0, h = 0;
		std::string why = lodepng_decode32(&out, &w, &h, (const unsigned char *) file, size) != 0
			? who + "'s file does not decode"
			: samePicture(who + "'s file", out, (size_t) w * h * 4);
		free(out);
		return why;
	};
	bench::compare(state, f, std::ref(engine), std::ref(raw), [&] {
		std::string why = takeLast(L, [&](const void *p, size_t n) { return decodes("the engine", p, n); });
		why += decodes("the raw side", kept.p, kept.size);
		kept.reset();
		return why;
	});
	lua_close(L);
}
DIDO_FIGURE(BM_PngEncode);

// A TGA file as a plain C program writes one: header, then BGRA rows.
void BM_TgaEncode(benchmark::State &state)
{
	lua_State *L = imageState();
	Chunk engine(L, "last = img:encode('tga')");
	Kept kept;
	auto raw = [&] {
		kept.reset();
		return cpuTimeOf([&] {
			size_t n = pixels().size();
			uint8_t *out = (uint8_t *) malloc(18 + n);
			kept.reset(out, 18 + n);
			uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 32, 0, 0, 0, 0, SIZE & 0xFF, SIZE >> 8, SIZE & 0xFF, SIZE >> 8, 32, 0x20};
			memcpy(out, header, 18);
			const uint8_t *from = pixels().data();
			for (size_t i = 0; i < n; i += 4)
			{
				out[18 + i] = from[i + 2];
				out[18 + i + 1] = from[i + 1];
				out[18 + i + 2] = from[i];
				out[18 + i + 3] = from[i + 3];
			}
		});
	};
	bench::compare(state, bulk("tga encode against a C writer", PIXEL_BYTES), std::ref(engine), std::ref(raw), [&] {
		std::string why = takeLast(L, [&](const void *p, size_t n) {
			return n == kept.size && memcmp(p, kept.p, n) == 0 ? std::string() : "the files differ (" + std::to_string(n) + " and " + std::to_string(kept.size) + " bytes)";
		});
		kept.reset();
		return why;
	});
	lua_close(L);
}
DIDO_FIGURE(BM_TgaEncode);

// The engine's `dst` holds what the raw side's copy holds. Both start as the
// picture: the raw copy is made from it first.
bench::Check samePaste(lua_State *L, std::vector<uint8_t> &dst)
{
	memcpy(dst.data(), pixels().data(), dst.size());
	return [L, &dst] {
		lua_getglobal(L, "dst");
		Data *d = luax_checktype<Data>(L, -1, TYPE_DATA);
		lua_pop(L, 1);
		return d->getSize() == dst.size() && memcmp(d->getData(), dst.data(), dst.size()) == 0 ? std::string()
			: std::string("the pasted pixels differ");
	};
}

void BM_PasteWhole(benchmark::State &state)
{
	lua_State *L = imageState();
	Chunk engine(L, "dst:paste(img, 0, 0, 0, 0, 2048, 2048)", false);
	std::vector<uint8_t> dst(pixels().size());
	auto raw = [&] {
		return cpuTimeOf([&] {
			memcpy(dst.data(), pixels().data(), dst.size());
			benchmark::ClobberMemory();
		});
	};
	bench::compare(state, bulk("ImageData:paste, whole image", PIXEL_BYTES), std::ref(engine), std::ref(raw), samePaste(L, dst));
	lua_close(L);
}
DIDO_FIGURE(BM_PasteWhole);

// A 1024 x 1024 rectangle: one copy per row in both.
void BM_PastePart(benchmark::State &state)
{
	lua_State *L = imageState();
	Chunk engine(L, "dst:paste(img, 512, 512, 100, 100, 1024, 1024)", false);
	std::vector<uint8_t> dst(pixels().size());
	const uint8_t *src = pixels().data();
	auto raw = [&] {
		return cpuTimeOf([&] {
			for (int i = 0; i < 1024; i++)
				memcpy(&dst[((size_t) (512 + i) * SIZE + 512) * 4], &src[((size_t) (100 + i) * SIZE + 100) * 4], 1024 * 4);
			benchmark::ClobberMemory();
		});
	};
	bench::compare(state, bulk("ImageData:paste, 1024x1024 rows", 1024.0 * 1024 * 4), std::ref(engine), std::ref(raw), samePaste(L, dst));
	lua_close(L);
}
DIDO_FIGURE(BM_PastePart);

} // anonymous
