// The renderer core on a real context: Mesa's OpenGL ES 3 (and desktop GL)
// through SDL's offscreen EGL driver, read back with glReadPixels.
#include "testing.h"
#include "modules/graphics/opengl/GLBuffer.h"
#include "modules/graphics/opengl/Graphics.h"
#include "modules/graphics/opengl/Shader.h"
#include "modules/graphics/opengl/wrap_Graphics.h"
#include "common/scripts.h"
#include "common/Exception.h"

#include "mesa_context.h"

#include <memory>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

// Runs the module's chunk with only what it asks of dido.graphics, so the
// default shader sources reach the engine as they do in a game.
void loadDefaultShaderCode(bool es)
{
	LuaState L;
	lua_newtable(L);
	lua_newtable(L);
	lua_pushcfunction(L, w_setDefaultShaderCode);
	lua_setfield(L, -2, "_setDefaultShaderCode");
	lua_setfield(L, -2, "graphics");
	lua_setglobal(L, "dido");
	ASSERT_EQ(L.run(std::string("dido.graphics.getRendererInfo = function() return ") + (es ? "'OpenGL ES'" : "'OpenGL'")
		+ " end; dido.graphics.isGammaCorrect = function() return false end"), "");

	const EmbeddedScript *chunk = findEmbeddedScript("wrap_Graphics.lua");
	ASSERT_NE(chunk, nullptr);
	ASSERT_EQ(L.run(std::string(chunk->data, chunk->size)), "");
}

class MesaGraphics : public MesaContext
{
protected:
	void TearDown() override
	{
		MesaContext::TearDown();
		setGammaCorrect(false);
	}

	static void pixel(int x, int y, unsigned char out[4])
	{
		glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
	}

	// A filled square through the current shader, from client arrays.
	static void fill(float x0, float y0, float x1, float y1)
	{
		const GLfloat pos[] = {x0, y0, x0, y1, x1, y0, x1, y1};
		const GLfloat tex[] = {0, 0, 0, 1, 1, 0, 1, 1};
		gl.bindTexture(gl.getDefaultTexture());
		gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD);
		glBindBuffer(GL_ARRAY_BUFFER, 0);
		glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, 0, pos);
		glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0, tex);
		gl.prepareDraw();
		gl.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
	}
};

} // anonymous

TEST_F(MesaGraphics, LimitsAreReadFromTheContext)
{
	open(true);
	gl = OpenGL();
	ASSERT_TRUE(gl.initContext());
	gl.setupContext();
	EXPECT_TRUE(gl.getCaps().es);
	EXPECT_GE(gl.getCaps().version, 30);
	EXPECT_GE(gl.getMaxTextureSize(), 2048);
	EXPECT_GE(gl.getMaxTextureUnits(), 8);
	EXPECT_GE(gl.getMaxRenderbufferSamples(), 4);
	EXPECT_FLOAT_EQ(gl.getMaxAnisotropy(), 16.0f);
	EXPECT_NE(gl.getDefaultTexture(), 0u);
	gl.deInitContext();
}

TEST_F(MesaGraphics, EveryDefaultShaderCompilesAndLinks)
{
	for (bool es : {true, false})
	{
		open(es);
		loadDefaultShaderCode(es);
		gl = OpenGL();
		ASSERT_TRUE(gl.initContext());
		gl.setupContext();
		for (int gamma = 0; gamma < 2; gamma++)
		{
			setGammaCorrect(gamma == 1);
			int lang = es ? 1 : 0;
			for (bool video : {false, true})
			{
				const Shader::ShaderSource &src = video ? Shader::defaultVideoCode[lang][gamma] : Shader::defaultCode[lang][gamma];
				std::unique_ptr<Shader, void (*)(Shader *)> s(nullptr, [](Shader *p) { p->release(); });
				try
				{
					s.reset(new Shader(src));
				}
				catch (const dido::Exception &e)
				{
					FAIL() << (es ? "es" : "desktop") << " gamma " << gamma << ": " << e.what();
				}
				EXPECT_NE(s->getProgram(), 0u);
				// The video code reads its planes, not the drawable's texture.
				EXPECT_EQ(s->getUniformInfo("_tex0_") != nullptr, !video);
				EXPECT_EQ(s->getUniformInfo("dido_VideoYChannel") != nullptr, video);
			}
		}
		gl.setBuiltinUniforms(nullptr);
		gl.deInitContext();
		MesaContext::TearDown();
	}
}

TEST_F(MesaGraphics, ClearAndABlendedDrawReadBack)
{
	open(true);
	loadDefaultShaderCode(true);
	opengl::Graphics g;
	g.setMode(64, 64);
	ASSERT_NE(Shader::defaultShader, nullptr);

	g.clear(Colorf(0, 0, 255, 255));
	unsigned char p[4];
	pixel(32, 32, p);
	EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 0, 255, 255}));

	// Half-transparent red over blue, alpha-multiplied.
	g.setColor(Colorf(255, 0, 0, 128));
	fill(0, 0, 32, 64);
	pixel(8, 32, p);
	EXPECT_NEAR(p[0], 128, 2);
	EXPECT_NEAR(p[2], 127, 2);
	pixel(48, 32, p);
	EXPECT_EQ(p[0], 0);
	EXPECT_EQ(gl.stats.drawCalls, 1);
}

TEST_F(MesaGraphics, DrawsUseTheMatricesOfTheShaderThatIsCurrent)
{
	open(true);
	loadDefaultShaderCode(true);
	{
		opengl::Graphics g;
		g.setMode(64, 64);
		g.setColor(Colorf(255, 0, 0, 255));

		// A 16-pixel wide bar moved right by dx: red where it lands, and
		// nowhere a stale transform would have put it.
		auto barAt = [&](int dx, int stale) {
			g.clear(Colorf(0, 0, 0, 255));
			g.origin();
			g.translate((float) dx, 0);
			fill(0, 0, 16, 64);
			unsigned char in[4], out[4];
			pixel(dx + 8, 32, in);
			pixel(stale + 8, 32, out);
			return in[0] == 255 && out[0] == 0;
		};

		// Made while the default shader is current: it binds its own program
		// to read its uniforms, then hands drawing back.
		StrongRef<Shader> other(g.newShader(Shader::defaultCode[1][0]), Acquire::NORETAIN);
		EXPECT_TRUE(barAt(32, 0));

		g.setShader(other.get());
		EXPECT_TRUE(barAt(16, 32));

		g.setShader();
		EXPECT_TRUE(barAt(0, 32));
		other.set(nullptr);
	}
	// The module took the default shader with it while it was current: a
	// draw now has no shader's built-ins left to refresh.
	gl.prepareDraw();
}

TEST_F(MesaGraphics, ReCreatingTheContextKeepsShadersAndBuffersWorking)
{
	open(true);
	loadDefaultShaderCode(true);
	opengl::Graphics g;
	g.setMode(64, 64);
	g.setColor(Colorf(0, 255, 0, 255));

	const GLfloat square[] = {0, 0, 0, 64, 64, 0, 64, 64};
	std::unique_ptr<GLBuffer> buf(new GLBuffer(sizeof(square), square, GL_ARRAY_BUFFER, GL_STATIC_DRAW));

	g.unSetMode();
	dropContext();
	makeContext(true);
	g.setMode(64, 64);

	ASSERT_NE(Shader::defaultShader, nullptr);
	EXPECT_NE(Shader::defaultShader->getProgram(), 0u);
	EXPECT_EQ(Shader::getCurrent(), Shader::defaultShader);

	g.clear(Colorf(0, 0, 0, 255));
	{
		GLBuffer::Bind bind(*buf);
		gl.bindTexture(gl.getDefaultTexture());
		gl.useVertexAttribArrays(ATTRIBFLAG_POS);
		glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, 0, buf->getPointer(0));
		gl.prepareDraw();
		gl.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
	}
	unsigned char p[4];
	pixel(10, 10, p);
	// The colour of the state came back with the new context.
	EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 255, 0}));
	buf.reset();
}

TEST_F(MesaGraphics, ALargeQuadIndexBufferReadsBackAs32BitIndices)
{
	open(true);
	gl = OpenGL();
	ASSERT_TRUE(gl.initContext());
	gl.setupContext();
	{
		QuadIndices quads(16384);
		ASSERT_EQ(quads.getType(16384), (GLenum) GL_UNSIGNED_INT);
		GLBuffer::Bind bind(*quads.getBuffer());
		const GLuint *mapped = (const GLuint *) glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 16383 * 6 * 4, 6 * 4, GL_MAP_READ_BIT);
		ASSERT_NE(mapped, nullptr);
		EXPECT_EQ((std::vector<GLuint>(mapped, mapped + 6)), (std::vector<GLuint>{65532, 65533, 65534, 65534, 65533, 65535}));
		glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
	}
	gl.deInitContext();
}
