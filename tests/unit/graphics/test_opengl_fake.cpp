// The state cache, buffers and display state over a recording fake GL, one
// profile at a time: the profiles this machine's Mesa does not offer are
// reached only this way.
#include "fake_gl.h"
#include "modules/graphics/opengl/Canvas.h"
#include "modules/graphics/opengl/GLBuffer.h"
#include "modules/graphics/opengl/Graphics.h"
#include "common/Exception.h"
#include "testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

// Fixture that runs the global gl state cache against a recording fake. Tests attach a profile by
// version string and extension list, drive gl, then compare the recorded call strings with the few
// calls a correct cache should send. Both gl and the loaded function pointers outlive a test, so
// each test has to start from a fresh attach and end detached.
class FakeContext : public ::testing::Test
{
protected:
	FakeGL fake;

	// Order matters: the fake must be installed before initContext loads functions from it, and
	// the log is cleared last so that tests count only their own calls. A failed ASSERT here
	// leaves this helper alone; the calling test goes on.
	void attach(const std::string &version, const std::vector<std::string> &extensions = {})
	{
		fake.version = version;
		fake.extensions = extensions;
		if (fake.extensions.empty())
			fake.extensions.push_back("GL_fake_nothing");
		fake.install();
		// A fresh object drops whatever bindings and limits an earlier context left in the cache.
		gl = OpenGL();
		ASSERT_TRUE(gl.initContext());
		gl.setupContext();
		fake.clearCalls();
	}

	// Canvas::current and the gamma flag are process-wide like gl, so they are put back too; a
	// leftover canvas would change how the next test's scissor is flipped.
	void TearDown() override
	{
		gl.deInitContext();
		gl = OpenGL();
		Canvas::current = nullptr;
		setGammaCorrect(false);
	}
};

} // anonymous

// The smallest whole frame: bind, choose arrays, prepareDraw, draw. In the recorded call 5 is
// GL_TRIANGLE_STRIP, followed by the first vertex and the count.
TEST_F(FakeContext, AGameSetsUpAContextAndDrawsOnce)
{
	attach("OpenGL ES 3.0 fake");
	gl.bindTexture(gl.getDefaultTexture());
	gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD);
	gl.prepareDraw();
	gl.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
	EXPECT_EQ(gl.stats.drawCalls, 1);
	EXPECT_EQ(fake.count("glDrawArrays 5 0 4"), 1);
}

TEST_F(FakeContext, ProfilesAreReadFromTheContext)
{
	struct Case
	{
		const char *version;
		std::vector<std::string> extensions;
		bool es;
		// Major version times ten plus minor: "OpenGL ES 3.2 fake" has to read as 32.
		int number;
	};
	const Case cases[] = {
		{"OpenGL ES 2.0 fake", {"GL_OES_texture_npot"}, true, 20},
		{"OpenGL ES 3.0 fake", {"GL_EXT_sRGB_write_control"}, true, 30},
		{"OpenGL ES 3.2 fake", {"GL_KHR_debug"}, true, 32},
		{"2.1 fake", {"GL_EXT_framebuffer_object"}, false, 21},
		{"3.3 fake", {"GL_ARB_framebuffer_object"}, false, 33},
	};
	for (const Case &c : cases)
	{
		// attach overwrites gl wholesale, so the previous profile is shut down first, while the
		// cache still knows about it.
		gl.deInitContext();
		attach(c.version, c.extensions);
		EXPECT_EQ(gl.getCaps().es, c.es) << c.version;
		EXPECT_EQ(gl.getCaps().version, c.number) << c.version;
	}

	// Earlier loads leave flags behind; only the named extensions count.
	gl.deInitContext();
	attach("OpenGL ES 3.0 fake", {"GL_EXT_texture_filter_anisotropic"});
	EXPECT_TRUE(gl.getCaps().EXT_texture_filter_anisotropic);
	EXPECT_FALSE(gl.getCaps().EXT_sRGB_write_control);
	EXPECT_FALSE(gl.getCaps().KHR_debug);
}

TEST_F(FakeContext, OldDesktopContextsUseTheFramebufferExtension)
{
	attach("2.1 fake", {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_blit"});
	// Comparing the pointers themselves shows that the core names are aliased to the EXT entry
	// points, so callers can use one name on either kind of context.
	EXPECT_EQ(glad_glBindFramebuffer, glad_glBindFramebufferEXT);
	EXPECT_EQ(glad_glGenerateMipmap, glad_glGenerateMipmapEXT);
	EXPECT_EQ(glad_glBlitFramebuffer, glad_glBlitFramebufferEXT);
}

TEST_F(FakeContext, LoaderFailureLeavesTheCacheDetached)
{
	fake.version = "";
	fake.install();
	gl = OpenGL();
	EXPECT_FALSE(gl.initContext());
	EXPECT_FALSE(gl.isContextInitialized());

	// The module refuses the mode instead of calling through null pointers.
	opengl::Graphics g;
	// With initContext failing, setMode has to throw before its first GL call.
	EXPECT_EQ(thrown([&] { g.setMode(800, 600); }), "Could not load the OpenGL functions of the new context.");
}

TEST_F(FakeContext, TextureBindsOnlyOnChange)
{
	attach("OpenGL ES 3.0 fake");
	gl.bindTexture(5);
	gl.bindTexture(5);
	EXPECT_EQ(fake.count("glBindTexture"), 1);

	// Another unit, then back to the one that was active.
	fake.clearCalls();
	// The last argument asks for the earlier active unit back. Unit 2 is GL_TEXTURE0 + 2 = 33984 +
	// 2 = 33986, and 3553 is GL_TEXTURE_2D, so the log shows switch, bind, switch back.
	gl.bindTextureToUnit(6, 2, true);
	EXPECT_EQ(fake.calls, (std::vector<std::string>{"glActiveTexture 33986", "glBindTexture 3553 6", "glActiveTexture 33984"}));
	fake.clearCalls();
	// Unit 2 already holds texture 6, so even the two unit switches are left out.
	gl.bindTextureToUnit(6, 2, true);
	EXPECT_TRUE(fake.calls.empty());

	// A deleted name is forgotten on every unit, so binding it again is real.
	gl.deleteTexture(5);
	// Clearing after the delete leaves only the new bind in the log. GL may hand out a deleted
	// name again, so a cache that still remembered 5 would skip a bind that is needed.
	fake.clearCalls();
	gl.bindTexture(5);
	EXPECT_EQ(fake.count("glBindTexture 3553 5"), 1);
}

TEST_F(FakeContext, TextureUnitsOutOfRangeAreRefused)
{
	attach("OpenGL ES 3.0 fake");
	// One value on each side of the accepted range. The two methods word their errors differently:
	// only setTextureUnit puts the index in the message.
	for (int unit : {-1, 8})
	{
		EXPECT_EQ(thrown([&] { gl.setTextureUnit(unit); }), "Invalid texture unit index (" + std::to_string(unit) + ").");
		EXPECT_EQ(thrown([&] { gl.bindTextureToUnit(1, unit, false); }), "Invalid texture unit index.");
	}
	// Refusal comes before any GL call, so a bad index cannot leave another unit active.
	EXPECT_TRUE(fake.calls.empty());
}

TEST_F(FakeContext, AttributeArraysToggleOnlyChangedBits)
{
	attach("OpenGL ES 3.0 fake");
	gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | ATTRIBFLAG_COLOR);
	EXPECT_EQ(fake.count("glEnableVertexAttribArray"), 3);
	fake.clearCalls();
	gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | ATTRIBFLAG_COLOR);
	EXPECT_TRUE(fake.calls.empty());

	// Dropping the colour array makes the constant colour white again.
	gl.useVertexAttribArrays(0);
	// The three bits that were set are turned off in ascending order. With its array off,
	// attribute 2 reads the constant value, which would otherwise be whatever was last left there.
	EXPECT_EQ(fake.calls, (std::vector<std::string>{"glDisableVertexAttribArray 0", "glDisableVertexAttribArray 1",
		"glDisableVertexAttribArray 2", "glVertexAttrib4f 2 1 1 1 1"}));
}

TEST_F(FakeContext, MoreThan32AttributesDoNotOverflowTheMask)
{
	// The limit has to be in the fake before attach, because context set-up reads it.
	fake.ints[GL_MAX_VERTEX_ATTRIBS] = {40};
	attach("OpenGL ES 3.0 fake");
	// attach clears the log after its own set-up, so the set-up is run once more to have its calls
	// recorded.
	gl.setupContext();
	// The enabled arrays are kept as bits of a 32-bit mask; attributes 32 to 39 have no bit, and
	// shifting that far would be undefined. The loop therefore stops at 32, not 40.
	EXPECT_EQ(fake.count("glDisableVertexAttribArray"), 32);
}

TEST_F(FakeContext, ScissorIsFlippedOnTheScreenOnly)
{
	attach("OpenGL ES 3.0 fake");
	OpenGL::Viewport box;
	box.x = 10;
	box.y = 20;
	box.w = 30;
	box.h = 40;
	gl.setScissor(box);
	// GL counts y from the bottom, so the box's lower edge becomes its origin: 600 - (20 + 40) =
	// 540 on a 600-high screen.
	EXPECT_EQ(fake.matching("glScissor"), std::vector<std::string>{"glScissor 10 540 30 40"});

	// A canvas's projection is already flipped: while it is grabbed the box
	// goes as it is (once: GL holds it already when set again), and once it
	// lets go the screen's flip comes back.
	StrongRef<Canvas> canvas(new Canvas(64, 64, Canvas::FORMAT_RGBA8, 0), Acquire::NORETAIN);
	// Cleared after the canvas is made, so the log starts with the grab.
	fake.clearCalls();
	canvas->startGrab();
	gl.setScissor(box);
	canvas->stopGrab();
	EXPECT_EQ(fake.matching("glScissor"), (std::vector<std::string>{"glScissor 10 20 30 40", "glScissor 10 540 30 40"}));
}

TEST_F(FakeContext, AnisotropyIsClampedToWhatTheContextAllows)
{
	struct Case
	{
		bool extension;
		float asked;
		float expected;
	};
	// Requests are held between 1 and the context's maximum, 16 here: 0.5 rises to 1, 64 drops to
	// 16 and 4 passes. Without the extension even 8 becomes 1.
	const Case cases[] = {{true, 0.5f, 1.0f}, {true, 64.0f, 16.0f}, {true, 4.0f, 4.0f}, {false, 8.0f, 1.0f}};
	for (const Case &c : cases)
	{
		gl.deInitContext();
		if (c.extension)
			attach("OpenGL ES 3.0 fake", {"GL_EXT_texture_filter_anisotropic"});
		else
			attach("OpenGL ES 3.0 fake");
		Texture::Filter f;
		f.anisotropy = c.asked;
		// The filter is changed in place, so the caller can read back the value that was really
		// applied.
		gl.setTextureFilter(f);
		EXPECT_FLOAT_EQ(f.anisotropy, c.expected) << c.asked;
	}
}

TEST_F(FakeContext, TextureMemoryNeverGoesBelowZeroAndUnknownErrorsPrintInHex)
{
	// The arguments are the old size, then the new one. The total goes to 40, then 40 - 100 must
	// stop at 0; the counter is unsigned, so a plain subtraction would wrap to a huge number.
	gl.updateTextureMemorySize(0, 40);
	gl.updateTextureMemorySize(100, 0);
	EXPECT_EQ(gl.stats.textureMemory, 0u);
	// 4660 is 0x1234, a code with no name of its own.
	EXPECT_STREQ(OpenGL::errorString(4660), "0x1234");
	EXPECT_STREQ(OpenGL::errorString(GL_INVALID_ENUM), "invalid enum");
}

TEST_F(FakeContext, ErrorDrainsAreBounded)
{
	attach("OpenGL ES 3.0 fake");
	// A lost context can report errors for ever.
	fake.errors.assign(10000, GL_CONTEXT_LOST);
	EXPECT_EQ(OpenGL::drainErrors(), (GLenum) GL_CONTEXT_LOST);
	// Fewer than 1000 of the 10000 queued errors may be taken, so the drain has to stop on a count
	// of its own and not wait for GL_NO_ERROR.
	EXPECT_GT(fake.errors.size(), 9000u);
}

TEST_F(FakeContext, BufferUploadsFollowTheUsage)
{
	attach("OpenGL ES 3.0 fake");
	// One upload policy per row: offset and size are the range marked as changed in a 300-byte
	// buffer, and expected lists the upload calls that unmap should make.
	struct Case
	{
		GLenum usage;
		bool explicitRange;
		size_t offset, size;
		std::vector<std::string> expected;
	};
	const GLenum A = GL_ARRAY_BUFFER;
	auto sub = [&](int o, int s) { return "glBufferSubData " + std::to_string(A) + " " + std::to_string(o) + " " + std::to_string(s); };
	// One new storage holding the whole copy: orphaning the old one costs no
	// second allocation.
	auto orphan = [&](GLenum usage) {
		return std::vector<std::string>{"glBufferData " + std::to_string(A) + " 300 1 " + std::to_string(usage)};
	};
	// The first two rows sit on either side of the one-third rule: 10 bytes changed at 10 sends
	// bytes 0 to 20, while 100 changed bytes are a third of 300 and replace the storage. Static
	// buffers send a range even at that size, and stream buffers orphan even for 10 bytes.
	const Case cases[] = {
		// Little changed: just the range (it always starts at 0).
		{GL_DYNAMIC_DRAW, true, 10, 10, {sub(0, 20)}},
		// A third or more: orphan and send it whole.
		{GL_DYNAMIC_DRAW, true, 10, 100, orphan(GL_DYNAMIC_DRAW)},
		{GL_STATIC_DRAW, true, 10, 100, {sub(0, 110)}},
		{GL_STREAM_DRAW, true, 10, 10, orphan(GL_STREAM_DRAW)},
		// Without the flag the whole buffer counts as changed.
		{GL_STATIC_DRAW, false, 10, 10, {sub(0, 300)}},
		// A range past the end is clipped.
		{GL_STATIC_DRAW, true, 250, 500, {sub(0, 300)}},
	};
	for (const Case &c : cases)
	{
		GLBuffer buf(300, nullptr, A, c.usage, c.explicitRange ? GLBuffer::MAP_EXPLICIT_RANGE_MODIFY : 0);
		buf.map();
		buf.setMappedRangeModified(c.offset, c.size);
		// Only what unmap sends is of interest, so the calls from creating and mapping the buffer
		// are dropped.
		fake.clearCalls();
		buf.unmap();
		std::vector<std::string> uploads;
		// The prefix keeps glBufferData and glBufferSubData but not glBindBuffer, so the test does
		// not depend on which binds the cache skips.
		for (const std::string &call : fake.calls)
			if (call.rfind("glBuffer", 0) == 0)
				uploads.push_back(call);
		EXPECT_EQ(uploads, c.expected) << c.usage << " " << c.offset << "+" << c.size;
	}
}

TEST_F(FakeContext, MapCyclesAreIdempotent)
{
	attach("OpenGL ES 3.0 fake");
	GLBuffer buf(64, nullptr, GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW);
	fake.clearCalls();
	// An unmap with no map before it has nothing to upload and must stay silent.
	buf.unmap();
	EXPECT_TRUE(fake.calls.empty());
	void *first = buf.map();
	// Mapping twice hands out the same memory, so writes made through the first pointer are not
	// lost.
	EXPECT_EQ(buf.map(), first);


#ifndef NDEBUG
	// Every fill's range is the engine's own: one past the end is a bug,
	// stopped before it writes past the copy.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	char bytes[16] = {};
	// 60 + 16 = 76 runs past the 64 bytes. The check is an assertion, hence the NDEBUG guard: a
	// release build has nothing to die on.
	EXPECT_DEATH(buf.fill(60, 16, bytes), "a fill stays inside the buffer");
#endif
}

TEST_F(FakeContext, QuadIndicesShareOneGrowingBuffer)
{
	attach("OpenGL ES 3.0 fake");
	{
		// The inner scope ends the lives of all four holders before the delete is counted.
		QuadIndices small(10);
		QuadIndices smaller(5);
		// The 10-quad buffer serves both.
		EXPECT_EQ(smaller.getBuffer(), small.getBuffer());
		EXPECT_EQ(small.getType(10), (GLenum) GL_UNSIGNED_SHORT);

		// The largest 16-bit case: 16383 quads use 65532 vertices, so the highest index is 65531.
		QuadIndices edge(16383);
		EXPECT_EQ(edge.getElementSize(), 2u);
		// getIndices takes a byte offset: quads to skip, times 6 indices, times 2 bytes each. The
		// last index of that quad is 16382 * 4 + 3 = 65531.
		const GLushort *last16 = (const GLushort *) edge.getIndices((16383 - 1) * 6 * 2);
		EXPECT_EQ(last16[5], 65531);

		// One more quad moves the shared buffer to 32-bit indices, which doubles the element size
		// that byte offsets must be built from.
		QuadIndices big(16384);
		EXPECT_EQ(big.getElementSize(), 4u);
		EXPECT_EQ(big.getType(16384), (GLenum) GL_UNSIGNED_INT);
		// Holders look the shared buffer up when asked, so the older one sees the replacement. A
		// pointer kept from before the growth would be stale.
		EXPECT_EQ(small.getBuffer(), big.getBuffer());
		// Byte 24 is where the second quad starts. Its vertices 4 to 7 form two triangles that
		// share the edge 5-6.
		const GLuint *quad1 = (const GLuint *) big.getIndices(6 * 4);
		EXPECT_EQ(std::vector<GLuint>(quad1, quad1 + 6), (std::vector<GLuint>{4, 5, 6, 6, 5, 7}));
		// Growing may delete buffers as well; clearing here leaves only the delete made when the
		// holders go.
		fake.clearCalls();
	}
	// The last holder frees it.
	EXPECT_EQ(fake.count("glDeleteBuffers"), 1);

	EXPECT_EQ(thrown([] { QuadIndices none(0); }), "Invalid number of quads.");
	EXPECT_EQ(thrown([] { QuadIndices huge(QuadIndices::MAX_QUADS + 1); }), "Invalid number of quads.");
}

TEST_F(FakeContext, QuadIndicesDroppedOnAnotherThreadLeaveTheBufferToTheMainThread)
{
	attach("OpenGL ES 3.0 fake");
	// A Lua thread drops the last sprite batch: nothing is freed there, and
	// the main thread's next holder finds the buffer as it was.
	std::unique_ptr<QuadIndices> only(new QuadIndices(10));
	// Joining at once keeps the test deterministic: the drop is over before the main thread looks
	// at the buffer again.
	std::thread([&] { only.reset(); }).join();
	fake.clearCalls();
	{
		QuadIndices next(5);
		// 5 quads fit in the 10-quad buffer that stayed behind, so nothing is generated.
		EXPECT_EQ(fake.count("glGenBuffers"), 0);
		EXPECT_EQ(fake.count("glDeleteBuffers"), 0);
	}
	// The main thread counted the dropped one off with its own last holder.
	EXPECT_EQ(fake.count("glDeleteBuffers"), 1);
}

namespace
{

// Counts load attempts through a pointer to the test's own array and returns a preset result, so a
// test can tell an object that failed from one that was never reached.
struct Loadable : public Volatile
{
	bool ok;
	int *loads;
	Loadable(bool ok, int *loads) : ok(ok), loads(loads) {}
	bool loadVolatile() override
	{
		++*loads;
		return ok;
	}
	void unloadVolatile() override {}
};

} // anonymous

TEST_F(FakeContext, LoadingStopsAtTheFirstFailure)
{
	int loads[3] = {0, 0, 0};
	// Objects are loaded in the order they were made, so b's failure must leave c at zero
	// attempts.
	Loadable a(true, &loads[0]), b(false, &loads[1]), c(true, &loads[2]);
	EXPECT_FALSE(Volatile::loadAll());
	EXPECT_EQ(loads[0], 1);
	EXPECT_EQ(loads[1], 1);
	EXPECT_EQ(loads[2], 0);
}

TEST_F(FakeContext, DesktopMatricesAreLoadedOnlyWhenTheyChange)
{
	attach("3.3 fake", {"GL_ARB_framebuffer_object"});
	gl.prepareDraw();
	// The first draw has nothing cached and loads both matrices. After the translate only the
	// changed one is sent again.
	EXPECT_EQ(fake.count("glLoadMatrixf"), 2);
	fake.clearCalls();
	gl.prepareDraw();
	EXPECT_EQ(fake.count("glLoadMatrixf"), 0);
	gl.getTransform().translate(5, 0);
	gl.prepareDraw();
	EXPECT_EQ(fake.count("glLoadMatrixf"), 1);
}

// Drives the whole graphics module over the same fake, so tests can check what its display state
// turns into as GL calls.
class FakeModule : public FakeContext
{
protected:
	std::unique_ptr<opengl::Graphics> g;

	// The argument of g.reset is built before the old module is destroyed. A test that calls make
	// a second time therefore resets g first, so two modules never share gl.
	void make(const std::string &version, const std::vector<std::string> &extensions = {"GL_fake_nothing"})
	{
		fake.version = version;
		fake.extensions = extensions;
		fake.install();
		g.reset(new opengl::Graphics());
		g->setMode(800, 600);
		fake.clearCalls();
	}

	void TearDown() override
	{
		// The module goes first, while gl is still attached; the base class then detaches and
		// replaces gl.
		g.reset();
		FakeContext::TearDown();
	}
};

// Fails by throwing, where Loadable fails by returning false. The switch is off at first so that
// the object can live through a working mode before a reload fails.
struct Refusing : public Volatile
{
	bool refuse = false;
	bool loadVolatile() override
	{
		if (refuse)
			throw Exception("Cannot create shader program object.");
		return true;
	}
	void unloadVolatile() override {}
};

TEST_F(FakeModule, AReloadThatFailsIsAnErrorOnceTheModeIsWhole)
{
	make("OpenGL ES 3.0 fake");
	// Made before the buffer, so the reload reaches it first and the buffer is left unloaded
	// behind it.
	Refusing first;
	GLBuffer after(16, "0123456789abcdef", GL_ARRAY_BUFFER, GL_STATIC_DRAW);
	first.refuse = true;
	g->unSetMode();
	EXPECT_EQ(thrown([&] { g->setMode(640, 480); }),
		"Could not reload all volatile objects: Cannot create shader program object.");
	// The mode is set all the same, and the buffer after the failure, left
	// without a GL buffer, draws from its copy.
	EXPECT_TRUE(g->isCreated());
	EXPECT_EQ(g->getWidth(), 640);
	EXPECT_EQ(after.getHandle(), 0u);
	EXPECT_EQ(after.getPointer(4), after.getCopy() + 4);

	first.refuse = false;
	g->unSetMode();
	g->setMode(640, 480);
	EXPECT_NE(after.getHandle(), 0u);
	// Once a GL buffer exists, getPointer gives a byte offset into it instead of an address in the
	// copy. Callers must pass it on to GL and never read through it.
	EXPECT_EQ(after.getPointer(4), reinterpret_cast<const void *>(4));
}

TEST_F(FakeModule, ColourReachesGLScaledAndGammaCorrected)
{
	// The colour goes to GL with the draw that uses it, once.
	make("OpenGL ES 3.0 fake");
	g->setColor(Colorf(10, 20, 30, 40));
	g->setColor(Colorf(255, 128, 0, 128));
	EXPECT_EQ(fake.matching("glVertexAttrib4fv"), std::vector<std::string>{});
	g->rectangle(graphics::Graphics::DRAW_FILL, 0, 0, 1, 1);
	g->rectangle(graphics::Graphics::DRAW_FILL, 0, 0, 1, 1);
	g->getStats();
	// The first colour never reaches GL, and the second rectangle reuses the value already sent.
	// 128 / 255 = 0.501961.
	EXPECT_EQ(fake.matching("glVertexAttrib4fv"), (std::vector<std::string>{"glVertexAttrib4fv 3 1 0.501961 0 0.501961"}));

	setGammaCorrect(true);
	fake.clearCalls();
	g->setColor(Colorf(255, 128, 0, 128));
	g->rectangle(graphics::Graphics::DRAW_FILL, 0, 0, 1, 1);
	g->getStats();
	// sRGB 128 is about 0.2158 linear; alpha stays.
	EXPECT_EQ(fake.matching("glVertexAttrib4fv"), (std::vector<std::string>{"glVertexAttrib4fv 3 1 0.215861 0 0.501961"}));
	// Correction applies only to what is sent; the state keeps the colour as it was set.
	EXPECT_EQ(g->getColor(), Colorf(255, 128, 0, 128));
}

TEST_F(FakeModule, GammaCorrectionFallsBackOnALinearScreen)
{
	struct Case
	{
		const char *version;
		GLint encoding;
		bool gamma;
	} cases[] = {
		{"OpenGL ES 3.0 fake", GL_SRGB, true},
		{"OpenGL ES 3.0 fake", GL_LINEAR, false},
		{"3.3 fake", GL_LINEAR, false},
		// Too old to ask: kept as asked where the context has sRGB.
		{"OpenGL ES 2.0 fake", GL_LINEAR, true},
	};
	for (const Case &c : cases)
	{
		g.reset();
		// Asked for again on each pass, before make: a linear screen switches the flag off during
		// setMode and would otherwise decide the next case as well.
		setGammaCorrect(true);
		fake.colorEncoding = c.encoding;
		make(c.version, {"GL_EXT_sRGB"});
		EXPECT_EQ(isGammaCorrect(), c.gamma) << c.version << " " << c.encoding;
	}
	setGammaCorrect(false);
}

TEST_F(FakeModule, BlendModesFollowTheTableAndRefuseWhatCannotWork)
{
	make("OpenGL ES 3.0 fake");
	EXPECT_EQ(thrown([&] { g->setBlendMode(graphics::Graphics::BLEND_LIGHTEN, graphics::Graphics::BLENDALPHA_MULTIPLY); }),
		"The 'lighten' blend mode must be used with premultiplied alpha.");
	EXPECT_TRUE(fake.calls.empty());

	g->setBlendMode(graphics::Graphics::BLEND_MULTIPLY, graphics::Graphics::BLENDALPHA_MULTIPLY);
	// 774 is GL_DST_COLOR and 0 is GL_ZERO, so the result is source times destination.
	EXPECT_EQ(fake.matching("glBlendFuncSeparate"), (std::vector<std::string>{"glBlendFuncSeparate 774 0 774 0"}));
	fake.clearCalls();
	g->setBlendMode(graphics::Graphics::BLEND_ALPHA, graphics::Graphics::BLENDALPHA_MULTIPLY);
	// Colour is scaled by source alpha (770) over its complement (771), while alpha takes factor 1
	// so that it is not multiplied by itself.
	EXPECT_EQ(fake.matching("glBlendFuncSeparate"), (std::vector<std::string>{"glBlendFuncSeparate 770 771 1 771"}));

	g.reset();
	make("OpenGL ES 2.0 fake");
	EXPECT_EQ(thrown([&] { g->setBlendMode(graphics::Graphics::BLEND_DARKEN, graphics::Graphics::BLENDALPHA_PREMULTIPLIED); }),
		"The 'lighten' and 'darken' blend modes are not supported on this system.");
	graphics::Graphics::BlendAlpha alpha;
	// The refused call left the earlier mode in place.
	EXPECT_EQ(g->getBlendMode(alpha), graphics::Graphics::BLEND_ALPHA);
}

TEST_F(FakeModule, ScissorIntersections)
{
	make("OpenGL ES 3.0 fake");
	struct Case
	{
		bool on;
		int box[4];
		int with[4];
		int expected[4];
	};
	// With no scissor set, the new box is taken whole. Boxes that do not meet give zero size at
	// the larger corner, here 20, 20. In the last row 2147483000 + 2000 passes 2147483647, so
	// right edges need a wider type than int.
	const Case cases[] = {
		{false, {0, 0, 0, 0}, {10, 10, 100, 100}, {10, 10, 100, 100}},
		{true, {50, 50, 10, 10}, {10, 10, 100, 100}, {50, 50, 10, 10}},
		{true, {0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
		// Sums near the int range do not wrap.
		{true, {2147483000, 0, 2000, 10}, {2147483000, 0, 1000, 10}, {2147483000, 0, 1000, 10}},
	};
	for (const Case &c : cases)
	{
		if (c.on)
			g->setScissor(c.box[0], c.box[1], c.box[2], c.box[3]);
		else
			g->setScissor();
		g->intersectScissor(c.with[0], c.with[1], c.with[2], c.with[3]);
		int x, y, w, h;
		// An intersection leaves the scissor on, even when it was off before or the result is
		// empty.
		EXPECT_TRUE(g->getScissor(x, y, w, h));
		EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>(c.expected, c.expected + 4)));
	}
}

TEST_F(FakeModule, StencilComparesAreMirroredAndWaitWhileDrawingToTheStencil)
{
	make("OpenGL ES 3.0 fake");
	g->setStencilTest(graphics::Graphics::COMPARE_GREATER, 1);
	// GL tests the reference against the stored value, while the module's compare puts the stored
	// value first. "Stored greater than 1" therefore goes out as GL_LESS (513) with reference 1.
	EXPECT_EQ(fake.matching("glStencilFunc"), (std::vector<std::string>{"glStencilFunc 513 1"}));

	g->drawToStencilBuffer(graphics::Graphics::STENCIL_REPLACE, 1);
	fake.clearCalls();
	// The new test is only remembered for now; sending it would cut into the stencil drawing in
	// progress. Stopping sends it, mirrored to GL_GREATER (516), and turns colour writes back on.
	g->setStencilTest(graphics::Graphics::COMPARE_LESS, 2);
	EXPECT_TRUE(fake.calls.empty());
	g->stopDrawToStencilBuffer();
	EXPECT_EQ(fake.matching("glStencilFunc"), (std::vector<std::string>{"glStencilFunc 516 2"}));
	EXPECT_EQ(fake.matching("glColorMask"), (std::vector<std::string>{"glColorMask 1 1 1 1"}));
}

TEST_F(FakeModule, WireframeIsDesktopOnly)
{
	make("OpenGL ES 3.0 fake");
	g->setWireframe(true);
	// A refused request is not remembered either, so the getter tells what is really drawn.
	EXPECT_FALSE(g->isWireframe());
	EXPECT_EQ(fake.count("glPolygonMode"), 0);

	g.reset();
	make("3.3 fake", {"GL_ARB_framebuffer_object"});
	g->setWireframe(true);
	EXPECT_TRUE(g->isWireframe());
}

TEST_F(FakeModule, ClearListsAndEqualStatesSendNothingExtra)
{
	make("OpenGL ES 3.0 fake");
	// The false marks this colour as not to be cleared, which leaves the list with nothing to do.
	g->clear(std::vector<opengl::Graphics::OptionalColorf>{{1, 2, 3, 4, false}});
	EXPECT_EQ(fake.count("glClear"), 0);

	// Going back to an equal state costs no GL call.
	opengl::Graphics::DisplayState same = g->getState();
	fake.clearCalls();
	g->restoreStateChecked(same);
	EXPECT_TRUE(fake.calls.empty()) << fake.calls.size();
}

TEST_F(FakeModule, PresentWithoutAWindowDoesNothing)
{
	make("OpenGL ES 3.0 fake");
	gl.drawArrays(GL_TRIANGLES, 0, 3);
	g->present();
	// The earlier draw gives the statistics something to lose: the count must still be 1 after
	// present.
	EXPECT_EQ(gl.stats.drawCalls, 1);
	EXPECT_FALSE(g->isActive());
}

TEST_F(FakeModule, SecondUnSetModeDoesNothingAndSetModeRestoresTheState)
{
	make("OpenGL ES 3.0 fake");
	g->setScissor(1, 2, 3, 4);
	g->unSetMode();
	fake.clearCalls();
	g->unSetMode();
	EXPECT_TRUE(fake.calls.empty());

	g->setMode(800, 600);
	// The scissor set before unSetMode is sent again to the new context, flipped: 600 - (2 + 4) =
	// 594.
	EXPECT_EQ(fake.count("glScissor 1 594 3 4"), 1);
}
