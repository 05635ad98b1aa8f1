// Images and canvases over the recording fake GL: the profiles and the exact
// uploads this machine's Mesa cannot show.
#include "fake_gl.h"
#include "testing.h"
#include "modules/graphics/opengl/Canvas.h"
#include "modules/graphics/opengl/Graphics.h"
#include "modules/graphics/opengl/Image.h"
#include "modules/image/Image.h"
#include "common/Exception.h"
#include "common/gamma.h"

#include <gtest/gtest.h>

#include <memory>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

// Runs image and canvas code against a recording GL and compares the calls and pixel bytes it logs
// with exact expectations. A test first calls attach, which picks the GL profile from a version
// string and extension list, rebuilds the global gl object and empties the call log. It then
// builds textures from generated pixels and inspects the log. The gl object, the current canvas
// and the gamma setting are process-wide, so TearDown puts them back for the next test. Tests that
// go through several contexts shut each one down before attaching the next.
class FakeTextures : public ::testing::Test
{
protected:
	FakeGL fake;
	std::unique_ptr<image::Image> images;

	void SetUp() override { images.reset(image::Image::create()); }

	void attach(const std::string &version, const std::vector<std::string> &extensions = {"GL_fake_nothing"})
	{
		// The strings go in before the context is initialised, because profile and extension
		// detection work from them.
		fake.version = version;
		fake.extensions = extensions;
		fake.install();
		// A fresh object drops whatever an earlier attach in the same test left cached.
		gl = OpenGL();
		ASSERT_TRUE(gl.initContext());
		gl.setupContext();
		// Canvas keeps its format probe results outside the gl object, so replacing gl does not
		// clear them. Without this a result from another profile could answer for this one.
		Canvas::resetFormatSupport();
		// Set-up makes GL calls of its own. Emptying the log here lets tests count only what their
		// textures send.
		fake.clearCalls();
	}

	// w x h pixels, each one distinct.
	StrongRef<image::ImageData> pixels(int w, int h)
	{
		// newImageData hands over a reference the caller owns, so NORETAIN adopts it instead of
		// adding a second one that would never be dropped.
		StrongRef<image::ImageData> d(images->newImageData(w, h), Acquire::NORETAIN);
		// Red and green carry the column and row, so a byte from the wrong place shows up
		// directly. Pixel (2, 3) is {2, 3, 35, 255}. Blue wraps past 255 on larger images, but the
		// column and row still tell pixels apart up to 256 per side.
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++)
				d->setPixel(x, y, {(uint8_t) x, (uint8_t) y, (uint8_t) (x * 16 + y), 255});
		return d;
	}

	void TearDown() override
	{
		// This comes before gl is replaced, since the shutdown works on the state held by the old
		// object.
		gl.deInitContext();
		gl = OpenGL();
		// A test that stops in the middle of a grab would otherwise leave a pointer to a destroyed
		// canvas for the next test.
		Canvas::current = nullptr;
		setGammaCorrect(false);
	}
};

} // anonymous

TEST_F(FakeTextures, RefreshUploadsExactlyTheRectanglesPixels)
{
	// ES 3 narrows the rows GL reads; ES 2 has no row length and gets a packed copy.
	for (const char *version : {"OpenGL ES 3.0 fake", "OpenGL ES 2.0 fake"})
	{
		SCOPED_TRACE(version);
		attach(version, {"GL_OES_texture_npot"});
		StrongRef<image::ImageData> d = pixels(8, 8);
		StrongRef<Image> img(new Image({d.get()}, Image::Flags()), Acquire::NORETAIN);
		// Creating the image uploaded it in full. Both logs are emptied so that the refresh has to
		// account for the one upload expected below.
		fake.clearCalls();
		fake.uploads.clear();

		ASSERT_TRUE(img->refresh(2, 3, 3, 2));
		ASSERT_EQ(fake.uploads.size(), 1u);
		const FakeGL::Upload &u = fake.uploads[0];
		EXPECT_EQ((std::vector<int>{u.level, u.x, u.y, u.w, u.h}), (std::vector<int>{0, 2, 3, 3, 2}));
		// The box covers columns 2 to 4 of rows 3 and 4, so 6 pixels or 24 bytes are expected,
		// tightly packed. Stray bytes from the rest of the 8-pixel rows would make the comparison
		// fail.
		std::vector<uint8_t> want;
		for (int y = 3; y < 5; y++)
			for (int x = 2; x < 5; x++)
			{
				image::pixel p = d->getPixel(x, y);
				want.insert(want.end(), {p.r, p.g, p.b, p.a});
			}
		EXPECT_EQ(u.bytes, want);
		// Row length is left as every other upload expects it.
		EXPECT_EQ(fake.unpackRowLength, 0);
		gl.deInitContext();
	}
}

TEST_F(FakeTextures, RefreshCoversTheChangedAreaInEveryLevel)
{
	attach("OpenGL ES 3.0 fake");
	// A full chain, each level half the size of the one before, down to 1x1.
	std::vector<StrongRef<image::ImageData>> levels = {pixels(8, 8), pixels(4, 4), pixels(2, 2), pixels(1, 1)};
	StrongRef<Image> img(new Image({levels[0].get(), levels[1].get(), levels[2].get(), levels[3].get()}, Image::Flags()), Acquire::NORETAIN);
	fake.uploads.clear();

	// Columns 3 and 4 of level 0 feed columns 1 and 2 of level 1.
	ASSERT_TRUE(img->refresh(3, 3, 2, 2));
	std::vector<std::vector<int>> got;
	for (const FakeGL::Upload &u : fake.uploads)
		got.push_back({u.level, u.x, u.y, u.w, u.h});
	// At each level the start is rounded down and the end rounded up, so partly touched pixels are
	// included. The span 3 to 5 becomes 1 to 3, then 0 to 2, then 0 to 1, which gives widths 2, 2,
	// 2 and 1.
	EXPECT_EQ(got, (std::vector<std::vector<int>>{{0, 3, 3, 2, 2}, {1, 1, 1, 2, 2}, {2, 0, 0, 2, 2}, {3, 0, 0, 1, 1}}));
}

TEST_F(FakeTextures, RefreshRefusesBadBoxesAndSkipsThePlaceholder)
{
	attach("OpenGL ES 3.0 fake");
	StrongRef<image::ImageData> d = pixels(8, 8);
	StrongRef<Image> img(new Image({d.get()}, Image::Flags()), Acquire::NORETAIN);
	// In turn: zero width, a negative origin, an edge at 4 + 5 = 9 on an 8-pixel image, and two
	// sizes whose sum with the origin does not fit in 32 bits. The last two pass a bounds check
	// that adds first and wraps to a negative number.
	for (auto box : std::vector<std::vector<int>>{{0, 0, 0, 8}, {-1, 0, 2, 2}, {4, 0, 5, 1}, {1, 1, INT32_MAX, 1}, {0, 7, 1, INT32_MAX}})
		EXPECT_EQ(thrown([&]() { img->refresh(box[0], box[1], box[2], box[3]); }), "Invalid rectangle dimensions.");

	// One pixel wider than the context allows: a 2x2 checker, nearest, never refreshed.
	StrongRef<image::ImageData> wide(images->newImageData(4097, 1), Acquire::NORETAIN);
	fake.clearCalls();
	StrongRef<Image> big(new Image({wide.get()}, Image::Flags()), Acquire::NORETAIN);
	EXPECT_EQ(fake.matching("glTexImage2D"), (std::vector<std::string>{"glTexImage2D 3553 0 2 2 6408 6408"}));
	EXPECT_EQ(big->getFilter().min, Texture::FILTER_NEAREST);
	EXPECT_EQ(big->getFilter().mag, Texture::FILTER_NEAREST);
	// A valid box on the placeholder returns false instead of throwing, unlike the bad boxes
	// above. The wide image's pixels must not be written into the 2x2 texture.
	EXPECT_FALSE(big->refresh(0, 0, 1, 1));
}

TEST_F(FakeTextures, NonPowerOfTwoOnLimitedES2DropsMipmapsAndRepeat)
{
	// No extensions are offered, so this ES 2 context has only limited support for sizes that are
	// not powers of two.
	attach("OpenGL ES 2.0 fake");
	Image::Flags mip;
	mip.mipmaps = true;
	StrongRef<image::ImageData> npot = pixels(100, 100);
	StrongRef<Image> img(new Image({npot.get()}, mip), Acquire::NORETAIN);
	// The image is still created. It turns the request off in its own flags, so callers should
	// read the flags back rather than trust what they passed in.
	EXPECT_FALSE(img->getFlags().mipmaps);
	EXPECT_EQ(img->getFilter().mipmap, Texture::FILTER_NONE);
	EXPECT_EQ(fake.count("glGenerateMipmap"), 0);

	Texture::Wrap repeat;
	repeat.s = repeat.t = Texture::WRAP_REPEAT;
	// A false result means the requested wrap was not taken, and getWrap reports the clamp
	// actually in force.
	EXPECT_FALSE(img->setWrap(repeat));
	EXPECT_EQ(img->getWrap().s, Texture::WRAP_CLAMP);

	// Each side must be a power of two, but the sides need not be equal.
	StrongRef<image::ImageData> pot = pixels(64, 32);
	StrongRef<Image> fine(new Image({pot.get()}, mip), Acquire::NORETAIN);
	EXPECT_TRUE(fine->getFlags().mipmaps);
	EXPECT_TRUE(fine->setWrap(repeat));

	// Canvases are held to the same rule.
	StrongRef<Canvas> npotCanvas(new Canvas(100, 100, Canvas::FORMAT_NORMAL, 0), Acquire::NORETAIN);
	EXPECT_FALSE(npotCanvas->setWrap(repeat));
	EXPECT_EQ(npotCanvas->getWrap().s, Texture::WRAP_CLAMP);
	StrongRef<Canvas> potCanvas(new Canvas(64, 32, Canvas::FORMAT_NORMAL, 0), Acquire::NORETAIN);
	EXPECT_TRUE(potCanvas->setWrap(repeat));
}

// Filter and wrap set while the context is gone are kept, and the next
// context's texture gets them.
TEST_F(FakeTextures, SamplingSetWhileUnloadedReachesTheNextLoad)
{
	attach("OpenGL ES 3.0 fake");
	StrongRef<image::ImageData> d = pixels(4, 4);
	StrongRef<Image> img(new Image({d.get()}, Image::Flags()), Acquire::NORETAIN);
	StrongRef<Canvas> canvas(new Canvas(4, 4, Canvas::FORMAT_NORMAL, 0), Acquire::NORETAIN);

	Texture::Filter nearest;
	nearest.min = nearest.mag = Texture::FILTER_NEAREST;
	Texture::Wrap repeat;
	repeat.s = repeat.t = Texture::WRAP_REPEAT;

	// Both pointers in a pair are the same object. Sampling is set through Texture and loading
	// goes through Volatile, so keeping both views lets one loop cover images and canvases.
	std::vector<std::pair<Texture *, Volatile *>> textures = {{img.get(), img.get()}, {canvas.get(), canvas.get()}};
	for (auto &tv : textures)
	{
		Texture *t = tv.first;
		tv.second->unloadVolatile();
		// Cleared after the unload, so calls made while releasing the texture are not counted
		// against the setters.
		fake.clearCalls();
		t->setFilter(nearest);
		EXPECT_TRUE(t->setWrap(repeat));
		// With no texture loaded the setters may only store the values. The name alone counts
		// every call starting with it, whatever its arguments.
		EXPECT_EQ(fake.count("glBindTexture") + fake.count("glTexParameter"), 0);

		ASSERT_TRUE(tv.second->loadVolatile());
		// The handle is read after loading, because the reload creates a new texture.
		std::string bound = "glBindTexture 3553 " + std::to_string(t->getHandle());
		EXPECT_EQ(fake.count(bound), fake.count("glBindTexture")) << "only the new texture is bound";
		EXPECT_EQ(fake.count("glTexParameteri 3553 10241 9728"), 1) << "min filter nearest";
		EXPECT_EQ(fake.count("glTexParameteri 3553 10240 9728"), 1) << "mag filter nearest";
		EXPECT_EQ(fake.count("glTexParameteri 3553 10242 10497"), 1) << "wrap s repeat";
		EXPECT_EQ(fake.count("glTexParameteri 3553 10243 10497"), 1) << "wrap t repeat";
	}
}

TEST_F(FakeTextures, InternalFormatsFollowGammaAndProfile)
{
	struct Case
	{
		const char *version;
		bool gamma;
		std::string upload;
	};
	// target, level, w, h, internal format, pixel format
	const Case cases[] = {
		{"OpenGL ES 3.0 fake", false, "glTexImage2D 3553 0 4 4 32856 6408"},
		{"OpenGL ES 3.0 fake", true, "glTexImage2D 3553 0 4 4 35907 6408"},
		{"OpenGL ES 2.0 fake", true, "glTexImage2D 3553 0 4 4 35906 35906"},
		{"OpenGL ES 2.0 fake", false, "glTexImage2D 3553 0 4 4 6408 6408"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.version) + (c.gamma ? " gamma" : ""));
		attach(c.version, {"GL_EXT_sRGB"});
		// The format is chosen while the image is constructed, so the setting has to be in place
		// first. attach leaves it alone, which is why each round sets it.
		setGammaCorrect(c.gamma);
		StrongRef<image::ImageData> d = pixels(4, 4);
		StrongRef<Image> img(new Image({d.get()}, Image::Flags()), Acquire::NORETAIN);
		// ES 2 requires the internal format to equal the pixel format, so its rows give the same
		// number twice. ES 3 takes a sized internal format, and there gamma changes only that one.
		EXPECT_EQ(fake.matching("glTexImage2D"), std::vector<std::string>{c.upload});
		EXPECT_FALSE(img->getFlags().linear);
		gl.deInitContext();
	}

	// Gamma again on ES 2, this time without the sRGB extension, so the constructor has no format
	// to use and throws.
	attach("OpenGL ES 2.0 fake");
	setGammaCorrect(true);
	StrongRef<image::ImageData> d = pixels(4, 4);
	EXPECT_EQ(thrown([&]() { Image img({d.get()}, Image::Flags()); }), "sRGB images are not supported on this system.");
}

TEST_F(FakeTextures, CompressedSupportFollowsTheContext)
{
	using F = image::CompressedImageData;
	attach("OpenGL ES 2.0 fake", {"GL_OES_compressed_ETC1_RGB8_texture", "GL_IMG_texture_compression_pvrtc"});
	EXPECT_TRUE(Image::hasCompressedTextureSupport(F::FORMAT_ETC1, false));
	// ETC2 became core in ES 3, so offering the ETC1 extension on ES 2 does not bring it along.
	EXPECT_FALSE(Image::hasCompressedTextureSupport(F::FORMAT_ETC2_RGB, false));
	EXPECT_FALSE(Image::hasCompressedTextureSupport(F::FORMAT_DXT1, false));
	// Only PVRTC asks another extension for sRGB.
	EXPECT_TRUE(Image::hasCompressedTextureSupport(F::FORMAT_PVR1_RGB4, false));
	EXPECT_FALSE(Image::hasCompressedTextureSupport(F::FORMAT_PVR1_RGB4, true));
	EXPECT_FALSE(Image::hasCompressedTextureSupport(F::FORMAT_UNKNOWN, false));

	// ETC1 before ES 3 has no sRGB form: a gamma-correct game sees it as linear.
	bool s = true;
	// The flag goes both ways: it asks for sRGB on entry and tells on return whether the chosen
	// format really is sRGB.
	EXPECT_EQ(Image::getCompressedFormat(F::FORMAT_ETC1, s), (GLenum) GL_ETC1_RGB8_OES);
	EXPECT_FALSE(s);
	gl.deInitContext();

	attach("OpenGL ES 3.0 fake");
	s = true;
	// ETC2 decoders also read ETC1 data, so ES 3 can use the ETC2 sRGB format for it and the flag
	// stays set.
	EXPECT_EQ(Image::getCompressedFormat(F::FORMAT_ETC1, s), (GLenum) GL_COMPRESSED_SRGB8_ETC2);
	EXPECT_TRUE(s);
	EXPECT_TRUE(Image::hasCompressedTextureSupport(F::FORMAT_EAC_RG, false));
	EXPECT_FALSE(Image::hasCompressedTextureSupport(F::FORMAT_ASTC_4x4, false));
	EXPECT_FALSE(Image::hasCompressedTextureSupport(F::FORMAT_BC7, false));
}

TEST_F(FakeTextures, ExtraCanvasesAreDetachedWhenTheListShrinks)
{
	attach("OpenGL ES 3.0 fake");
	StrongRef<Canvas> a(new Canvas(8, 8, Canvas::FORMAT_RGBA8, 0), Acquire::NORETAIN);
	StrongRef<Canvas> b(new Canvas(8, 8, Canvas::FORMAT_RGBA8, 0), Acquire::NORETAIN);
	StrongRef<Canvas> c(new Canvas(8, 8, Canvas::FORMAT_RGBA8, 0), Acquire::NORETAIN);
	fake.clearCalls();

	a->startGrab({b.get(), c.get()});
	// Only the extras are attached here, b in slot 1 and c in slot 2. The draw buffer count of 3
	// includes a itself.
	EXPECT_EQ(fake.matching("glFramebufferTexture2D"), (std::vector<std::string>{
		"glFramebufferTexture2D 36160 36065 3553 " + std::to_string(b->getHandle()),
		"glFramebufferTexture2D 36160 36066 3553 " + std::to_string(c->getHandle())}));
	EXPECT_EQ(fake.matching("glDrawBuffers"), std::vector<std::string>{"glDrawBuffers 3"});

	// The same list again sends nothing.
	fake.clearCalls();
	a->startGrab({b.get(), c.get()});
	EXPECT_EQ(fake.count("glFramebufferTexture2D") + fake.count("glDrawBuffers"), 0);

	// Shrinking detaches attachment 2; going single detaches attachment 1.
	a->startGrab({b.get()});
	// Texture 0 in the last place means the slot is detached.
	EXPECT_EQ(fake.count("glFramebufferTexture2D 36160 36066 3553 0"), 1);
	a->startGrab();
	EXPECT_EQ(fake.count("glFramebufferTexture2D 36160 36065 3553 0"), 1);
	// Two shrinking grabs have logged by now, so only the last draw buffer call describes the
	// single-canvas state.
	EXPECT_EQ(fake.matching("glDrawBuffers").back(), "glDrawBuffers 1");
	a->stopGrab();
	EXPECT_EQ(Canvas::current, nullptr);

	// A destroyed extra leaves no pointer behind: the next grab sees a change.
	a->startGrab({b.get(), c.get()});
	// Stopping the grab does not forget the list of extras, which is what the next steps rely on.
	a->stopGrab();
	c.set(nullptr);
	// The destroyed canvas becomes a null entry and the list keeps its length. If the entry were
	// removed, the list would equal {b}, the next grab would see no change, and slot 2 would never
	// be detached.
	EXPECT_EQ(a->getAttachedCanvases(), (std::vector<Canvas *>{b.get(), nullptr}));
	fake.clearCalls();
	a->startGrab({b.get()});
	EXPECT_EQ(fake.count("glFramebufferTexture2D 36160 36066 3553 0"), 1);
	EXPECT_EQ(fake.matching("glDrawBuffers"), std::vector<std::string>{"glDrawBuffers 2"});
	a->stopGrab();
}

TEST_F(FakeTextures, GrabErrorsComeBeforeAnyGLChange)
{
	attach("OpenGL ES 3.0 fake");
	StrongRef<Canvas> a(new Canvas(8, 8, Canvas::FORMAT_RGBA8, 0), Acquire::NORETAIN);
	StrongRef<Canvas> small(new Canvas(4, 4, Canvas::FORMAT_RGBA8, 0), Acquire::NORETAIN);
	StrongRef<Canvas> r8(new Canvas(8, 8, Canvas::FORMAT_R8, 0), Acquire::NORETAIN);
	// The canvas reads its sample count back from the driver, so the fake must report 4 for this
	// one to count as multisampled.
	fake.ints[GL_RENDERBUFFER_SAMPLES] = {4};
	StrongRef<Canvas> msaa(new Canvas(8, 8, Canvas::FORMAT_RGBA8, 4), Acquire::NORETAIN);
	fake.clearCalls();

	EXPECT_EQ(thrown([&]() { a->startGrab({small.get()}); }), "All canvases must have the same dimensions.");
	EXPECT_EQ(thrown([&]() { a->startGrab({msaa.get()}); }), "Multi-canvas rendering is not supported with MSAA.");
	EXPECT_EQ(thrown([&]() { msaa->startGrab({a.get()}); }), "Multi-canvas rendering is not supported with MSAA.");
	// Four extras plus a itself make 5. They also have the wrong size, so the message shows that
	// the count is checked before the dimensions.
	std::vector<Canvas *> many(4, small.get());
	EXPECT_EQ(thrown([&]() { a->startGrab(many); }), "This system can't simultaneously render to 5 canvases.");
	// After all four refusals the log is still empty, so a failed grab leaves GL and the current
	// canvas as they were.
	EXPECT_EQ(fake.calls, std::vector<std::string>{});
	EXPECT_EQ(Canvas::current, nullptr);
	// Formats may differ from ES 3 on.
	EXPECT_EQ(thrown([&]() { a->startGrab({r8.get()}); }), "");
	a->stopGrab();
}

TEST_F(FakeTextures, SampleCountsAreClampedAndReadBack)
{
	// The limit is set before attach so that it is there when the context is set up. The count
	// read back from the buffer matters only once a canvas exists.
	fake.ints[GL_MAX_SAMPLES] = {2};
	attach("OpenGL ES 3.0 fake");
	fake.ints[GL_RENDERBUFFER_SAMPLES] = {2};
	// Asking for 4 samples under a limit of 2 gives 2. Memory is then 16 x 16 x 4 = 1024 bytes for
	// the texture plus 2048 for the two-sample buffer, 3072 in all.
	StrongRef<Canvas> c(new Canvas(16, 16, Canvas::FORMAT_RGBA8, 4), Acquire::NORETAIN);
	EXPECT_EQ(fake.matching("glRenderbufferStorageMultisample"), std::vector<std::string>{"glRenderbufferStorageMultisample 36161 2 32856 16 16"});
	EXPECT_EQ(c->getMSAA(), 2);
	// The texture and the multisampled buffer both count.
	EXPECT_EQ(gl.stats.textureMemory, 16u * 16u * 4u * 3u);

	fake.clearCalls();
	StrongRef<Canvas> one(new Canvas(16, 16, Canvas::FORMAT_RGBA8, 1), Acquire::NORETAIN);
	// One sample is the same as no multisampling: it is reported as 0 and no multisampled buffer
	// is made.
	EXPECT_EQ(one->getMSAA(), 0);
	EXPECT_EQ(fake.count("glRenderbufferStorageMultisample"), 0);
}

TEST_F(FakeTextures, FormatProbesAreCachedPerContext)
{
	attach("OpenGL ES 2.0 fake");
	// No half-float colour buffers: refused before any GL call.
	EXPECT_FALSE(Canvas::isFormatSupported(Canvas::FORMAT_HDR));
	EXPECT_FALSE(Canvas::isFormatSupported(Canvas::FORMAT_RGBA16F));
	EXPECT_EQ(fake.calls, std::vector<std::string>{});

	EXPECT_TRUE(Canvas::isFormatSupported(Canvas::FORMAT_RGBA4));
	// A probe checks one framebuffer, so counting the status checks counts the probes.
	EXPECT_EQ(fake.count("glCheckFramebufferStatus"), 1);
	// "normal" here is rgba4 (no 8-bit rendering): the same slot, no new probe.
	EXPECT_EQ(Canvas::getSizedFormat(Canvas::FORMAT_NORMAL), Canvas::FORMAT_RGBA4);
	EXPECT_TRUE(Canvas::isFormatSupported(Canvas::FORMAT_NORMAL));
	EXPECT_EQ(fake.count("glCheckFramebufferStatus"), 1);

	// A new context probes again: a format this one refuses is asked anew.
	fake.framebufferStatus = GL_FRAMEBUFFER_UNSUPPORTED;
	// The earlier context found rgba4 supported. Setting a mode starts a new context, and the
	// refusal below shows that the old answer was dropped.
	std::unique_ptr<opengl::Graphics> g(new opengl::Graphics());
	g->setMode(64, 64);
	fake.clearCalls();
	EXPECT_FALSE(Canvas::isFormatSupported(Canvas::FORMAT_RGBA4));
	EXPECT_EQ(fake.count("glCheckFramebufferStatus"), 1);
	EXPECT_EQ(thrown([&]() { g->newCanvas(8, 8, Canvas::FORMAT_RGBA4, 0); }),
		"The rgba4 canvas format is not supported by your OpenGL drivers.");
	// Framebuffers are complete again, so the zero width is the only thing left to complain about.
	fake.framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
	EXPECT_EQ(thrown([&]() { g->newCanvas(0, 8, Canvas::FORMAT_RGB5A1, 0); }),
		"Cannot create canvas: width and height must be greater than 0 (got 0x8).");
	g.reset();
}

TEST_F(FakeTextures, HalfFloatCanvasesUseATypeTheContextTakes)
{
	struct Case
	{
		const char *version;
		GLenum type;
	};
	// ES 3 takes only the core type with sized formats; ES 2 needs the OES one.
	// Desktop contexts never carry the OES extension; the two ES ones do. The
	// desktop case runs first: the loader keeps ES extension flags it set once.
	const Case cases[] = {
		{"3.3 fake", GL_FLOAT},
		{"OpenGL ES 3.0 fake", GL_HALF_FLOAT},
		{"OpenGL ES 2.0 fake", GL_HALF_FLOAT_OES},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.version);
		// Only the ES version strings contain "ES", so the desktop case takes the branch without
		// extensions.
		if (std::string(c.version).find("ES") != std::string::npos)
			attach(c.version, {"GL_OES_texture_half_float", "GL_EXT_color_buffer_half_float"});
		else
			attach(c.version);
		GLenum iformat, eformat, type;
		Canvas::convertFormat(Canvas::FORMAT_HDR, iformat, eformat, type);
		EXPECT_EQ(iformat, (GLenum) GL_RGBA16F);
		// The core and OES half-float constants have different values, so the right choice depends
		// on the profile even though the internal format is the same in all three cases.
		EXPECT_EQ(type, c.type);
		gl.deInitContext();
	}
}
