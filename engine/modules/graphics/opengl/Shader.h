#pragma once

#include "OpenGL.h"
#include "modules/graphics/Volatile.h"
#include "common/Object.h"
#include "common/StringMap.h"

#include <map>
#include <string>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{


// A linked GLSL program with its uniform table, extern texture units and
// the engine's built-in uniforms, uploaded only when they change.
class Shader : public Object, public Volatile, private BuiltinUniforms
{
public:
	enum ShaderStage { STAGE_VERTEX, STAGE_PIXEL, STAGE_MAX_ENUM };
	enum UniformType
	{
		UNIFORM_FLOAT, UNIFORM_MATRIX, UNIFORM_INT, UNIFORM_BOOL, UNIFORM_SAMPLER, UNIFORM_UNKNOWN,
		UNIFORM_MAX_ENUM
	};
	enum BuiltinUniform
	{
		BUILTIN_TRANSFORM_MATRIX = 0,
		BUILTIN_PROJECTION_MATRIX,
		BUILTIN_TRANSFORM_PROJECTION_MATRIX,
		BUILTIN_NORMAL_MATRIX,
		BUILTIN_POINT_SIZE,
		BUILTIN_SCREEN_SIZE,
		BUILTIN_VIDEO_Y_CHANNEL,
		BUILTIN_VIDEO_CB_CHANNEL,
		BUILTIN_VIDEO_CR_CHANNEL,
		BUILTIN_MAX_ENUM
	};

	struct ShaderSource
	{
		std::string vertex;
		std::string pixel;
	};

	struct UniformInfo
	{
		GLint location;
		GLint count;
		int components;
		UniformType baseType;
		std::string name;
		// The bytes it was last sent (none yet: the program's defaults), so
		// that the same again costs nothing and leaves a run of draws alone.
		mutable std::vector<char> sent;
	};

	// The shader whose program draws: the state cache holds it, as the
	// keeper of the built-ins it refreshes before every draw.
	static Shader *getCurrent() { return static_cast<Shader *>(gl.getBuiltinUniforms()); }
	static Shader *defaultShader;
	static Shader *defaultVideoShader;
	// [language: 0 desktop GLSL, 1 GLSL ES][gamma-correct: 0 off, 1 on]
	static ShaderSource defaultCode[2][2];
	static ShaderSource defaultVideoCode[2][2];

	explicit Shader(const ShaderSource &source);
	virtual ~Shader();

	bool loadVolatile() override;
	void unloadVolatile() override;

	void attach(bool temporary = false);
	static void detach();

	std::string getWarnings() const;
	std::string getProgramWarnings() const;

	const UniformInfo *getUniformInfo(const std::string &name) const;

	void sendInts(const UniformInfo *info, const GLint *vec, int count);
	void sendFloats(const UniformInfo *info, const GLfloat *vec, int count);
	void sendMatrices(const UniformInfo *info, const GLfloat *m, int count);
	void sendTexture(const UniformInfo *info, Texture *texture);

	UniformType getExternVariable(const std::string &name, int &components, int &count);
	GLint getAttribLocation(const std::string &name);

	void checkSetBuiltinUniforms() final;
	void checkSetScreenParams();
	void setVideoTextures(GLuint ytexture, GLuint cbtexture, GLuint crtexture);

	GLuint getProgram() const { return program; }
	// Reused by the Lua send functions for their values.
	std::vector<unsigned char> &getScratchBuffer() { return scratchBuffer; }

	static bool getConstant(UniformType in, const char *&out);
	static bool getConstant(const char *in, VertexAttribID &out);
	static bool getConstant(VertexAttribID in, const char *&out);

private:
	// True when the uniform holds these bytes already; else they are kept as its last.
	static bool alreadySent(const UniformInfo *info, const void *values, size_t bytes);
	// The state cache refreshes the built-ins of whichever shader is current.
	static void setCurrent(Shader *shader);

	// Uploads to a shader that is not current attach it for the length of a scope.
	class TemporaryAttacher
	{
	public:
		explicit TemporaryAttacher(Shader *shader);
		~TemporaryAttacher();

	private:
		Shader *cur;
		Shader *prev;
	};

	// Binds its extern textures to their units, then makes unit 0 active.
	void bindTextures();
	GLint getTextureUnit(const std::string &name);
	// Counts the unit as held by one more shader, unless this one holds it.
	void countUnit(size_t index);
	void retainObject(const std::string &name, Object *object);
	GLuint compileCode(ShaderStage stage, const std::string &code);
	void mapActiveUniforms();
	UniformType getUniformBaseType(GLenum type) const;
	int getUniformTypeComponents(GLenum type) const;

	ShaderSource shaderSource;
	std::map<ShaderStage, std::string> shaderWarnings;
	GLuint program = 0;
	GLint builtinUniforms[BUILTIN_MAX_ENUM];
	GLint builtinAttributes[ATTRIB_MAX_ENUM];
	std::map<std::string, GLint> attributes;
	std::map<std::string, UniformInfo> uniforms;
	std::map<std::string, GLint> texUnitPool;
	std::vector<GLuint> activeTexUnits;
	std::map<std::string, Object *> boundRetainables;

	GLuint lastFramebuffer;
	// False until the first screen-size upload: no target matches then.
	bool screenParamsKnown = false;
	OpenGL::Viewport lastViewport;
	float lastPointSize;
	SentMatrices sentMatrices;
	GLint videoTextureUnits[3];

	std::vector<unsigned char> scratchBuffer;

	static std::vector<int> textureCounters;

	static StringMap<ShaderStage, STAGE_MAX_ENUM>::Entry stageNameEntries[];
	static StringMap<ShaderStage, STAGE_MAX_ENUM> stageNames;
	static StringMap<UniformType, UNIFORM_MAX_ENUM>::Entry uniformTypeEntries[];
	static StringMap<UniformType, UNIFORM_MAX_ENUM> uniformTypes;
	static StringMap<VertexAttribID, ATTRIB_MAX_ENUM>::Entry attribNameEntries[];
	static StringMap<VertexAttribID, ATTRIB_MAX_ENUM> attribNames;
	static StringMap<BuiltinUniform, BUILTIN_MAX_ENUM>::Entry builtinNameEntries[];
	static StringMap<BuiltinUniform, BUILTIN_MAX_ENUM> builtinNames;
};

} // opengl
} // graphics
} // dido
