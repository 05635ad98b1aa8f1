/*
 * Compiles and links a vertex and a pixel stage into one GL program, then keeps that program's
 * uniforms, textures and built-in values in step with the drawing state. Loading fills the tables
 * of uniform and attribute locations, the send methods look uniforms up there and skip values
 * already uploaded, and checkSetBuiltinUniforms brings the screen and matrix values up to date.
 * Uploads go through TemporaryAttacher, so sending to a shader that is not current leaves the
 * current one in place. Texture units are shared out between shaders through textureCounters,
 * which is touched only under unitLock. Unloading gives back the program and its units, and a
 * later load starts again from the stored source.
 */
#include "Shader.h"
#include "modules/graphics/Graphics.h"
#include "common/Exception.h"
#include "common/RecursiveMutex.h"
#include "common/mainthread.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace dido
{
namespace graphics
{
namespace opengl
{

Shader *Shader::defaultShader = nullptr;
Shader *Shader::defaultVideoShader = nullptr;
// Indexed first by whether the context is GL ES, then by whether drawing is gamma correct, as
// loadVolatile does.
Shader::ShaderSource Shader::defaultCode[2][2];
Shader::ShaderSource Shader::defaultVideoCode[2][2];
// Element i counts the shaders that hold texture unit i + 1, since unit 0 is not handed out.
std::vector<int> Shader::textureCounters;

namespace
{

// Guards the texture units' counts: a Lua thread may drop the last
// reference to a shader while the main thread hands units out.
thread::RecursiveMutex &unitLock()
{
	// Allocated once and not deleted, so the lock still exists for shaders destroyed during
	// program exit.
	static thread::RecursiveMutex *m = new thread::RecursiveMutex;
	return *m;
}

// Counts matches that don't overlap, also inside longer names: "NormalMatrix" is found within
// "gl_NormalMatrix" too. The word must not be empty, because the search moves on by its length.
size_t occurrences(const std::string &text, const char *word)
{
	size_t n = 0;
	size_t len = strlen(word);
	for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + len))
		n++;
	return n;
}

// Whether pixel code names a model-view matrix beyond what the default
// pixel code declares (desktop GL's own names too): such code must see each
// draw's own.
bool readsModelView(const std::string &pixel, const std::string &defaultPixel)
{
	for (const char *name : {"TransformMatrix", "TransformProjectionMatrix", "NormalMatrix", "gl_ModelViewMatrix",
			 "gl_ModelViewProjectionMatrix", "gl_NormalMatrix"})
	{
		// The default code's own mentions are subtracted by comparing counts: with one mention in
		// the default and two in this code, the second is a use beyond the declaration.
		if (occurrences(pixel, name) > occurrences(defaultPixel, name))
			return true;
	}
	return false;
}

} // anonymous

Shader::TemporaryAttacher::TemporaryAttacher(Shader *shader)
	: cur(shader), prev(Shader::getCurrent())
{
	// Another shader's program is bound for the uploads alone: the current
	// shader stays current, and so do the draws gathered for it.
	if (cur != prev)
		gl.bindProgramForUpload(cur->program);
}

Shader::TemporaryAttacher::~TemporaryAttacher()
{
	if (cur == prev)
		return;
	// An upload may have bound a texture over one of the current shader's:
	// bound back while the uploads' program is, so the draws gathered for
	// the current one stay gathered.
	if (prev != nullptr)
		prev->bindTextures();
	// With no shader current there is no program to go back to, so program 0 is bound.
	gl.bindProgramForUpload(prev != nullptr ? prev->program : 0);
}

Shader::Shader(const ShaderSource &source)
	: shaderSource(source), lastFramebuffer(0), lastPointSize(-1.0f)
{
	// One empty stage is fine, as loadVolatile fills it from the default code; only two empty ones
	// are refused.
	if (source.vertex.empty() && source.pixel.empty())
		throw Exception("Cannot create shader: no source code!");

	// GL reports -1 for a name it has no location for, so -1 here means the program lacks that
	// uniform or attribute.
	for (GLint &b : builtinUniforms)
		b = -1;
	for (GLint &a : builtinAttributes)
		a = -1;
	for (GLint &v : videoTextureUnits)
		v = 0;

	// One unit is kept back for the drawable's texture, so 16 units leave 15 to share out. The
	// clamp keeps a count of zero from wrapping round when cast to size_t.
	size_t units = (size_t) std::max(gl.getMaxTextureUnits() - 1, 0);
	{
		thread::Lock lock(unitLock());
		// The counts only grow here, because other shaders may already hold units recorded in
		// them.
		if (textureCounters.size() < units)
			textureCounters.resize(units, 0);
	}

	loadVolatile();
}

Shader::~Shader()
{
	withdraw();
	// Off the main thread it is not the current shader: the drawing state
	// holds that one.
	bool mainThread = isMainThread();
	// Done while the program still exists, so that the default shader takes over before this one
	// is deleted. When this is the default shader itself, detach leaves it current, and the check
	// after the unload clears it.
	if (mainThread && getCurrent() == this)
		detach();

	for (auto &r : boundRetainables)
		r.second->release();
	boundRetainables.clear();

	unloadVolatile();
	// The shader may still be named as current after an unload.
	if (mainThread && getCurrent() == this)
		setCurrent(nullptr);
}

void Shader::setCurrent(Shader *shader)
{
	gl.setBuiltinUniforms(shader);
}

// Returns a compiled stage that the caller must delete, or throws. The compile log is kept under
// its stage even on success, so getWarnings can report it later.
GLuint Shader::compileCode(ShaderStage stage, const std::string &code)
{
	GLenum glstage;
	const char *typestr = nullptr;
	switch (stage)
	{
	case STAGE_VERTEX:
		glstage = GL_VERTEX_SHADER;
		break;
	case STAGE_PIXEL:
		glstage = GL_FRAGMENT_SHADER;
		break;
	default:
		throw Exception("Cannot create shader object: unknown shader type.");
	}
	stageNames.find(stage, typestr);

	bool compiled = false;
	std::string log;
	GLenum error = GL_NO_ERROR;
	GLuint shaderid = gl.compileStage(glstage, code, compiled, log, error);
	if (shaderid == 0)
	{
		// An invalid enum here means the context doesn't know this kind of stage, which gets its
		// own message.
		if (error == GL_INVALID_ENUM)
			throw Exception("Cannot create %s shader object: %s shaders not supported.", typestr, typestr);
		throw Exception("Cannot create %s shader object.", typestr);
	}
	if (!log.empty())
		shaderWarnings[stage] = log;

	if (!compiled)
	{
		// The stage exists even though its code failed to compile, and the exception carries no
		// id, so it has to be freed before the throw.
		gl.deleteStage(shaderid);
		std::string warnings = shaderWarnings.count(stage) ? shaderWarnings[stage] : std::string();
		throw Exception("Cannot compile %s shader code:\n%s", typestr, warnings.c_str());
	}

	return shaderid;
}

Shader::UniformType Shader::getUniformBaseType(GLenum type) const
{
	switch (type)
	{
	case GL_INT: case GL_INT_VEC2: case GL_INT_VEC3: case GL_INT_VEC4:
		return UNIFORM_INT;
	case GL_FLOAT: case GL_FLOAT_VEC2: case GL_FLOAT_VEC3: case GL_FLOAT_VEC4:
		return UNIFORM_FLOAT;
	case GL_FLOAT_MAT2: case GL_FLOAT_MAT3: case GL_FLOAT_MAT4:
	case GL_FLOAT_MAT2x3: case GL_FLOAT_MAT2x4: case GL_FLOAT_MAT3x2:
	case GL_FLOAT_MAT3x4: case GL_FLOAT_MAT4x2: case GL_FLOAT_MAT4x3:
		return UNIFORM_MATRIX;
	case GL_BOOL: case GL_BOOL_VEC2: case GL_BOOL_VEC3: case GL_BOOL_VEC4:
		return UNIFORM_BOOL;
	case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
	case GL_SAMPLER_1D_SHADOW: case GL_SAMPLER_2D_SHADOW:
	case GL_SAMPLER_2D_RECT: case GL_SAMPLER_2D_RECT_SHADOW:
	case GL_SAMPLER_1D_ARRAY: case GL_SAMPLER_2D_ARRAY:
	case GL_SAMPLER_1D_ARRAY_SHADOW: case GL_SAMPLER_2D_ARRAY_SHADOW:
	case GL_SAMPLER_CUBE_SHADOW: case GL_SAMPLER_CUBE_MAP_ARRAY: case GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW:
	case GL_SAMPLER_2D_MULTISAMPLE: case GL_SAMPLER_2D_MULTISAMPLE_ARRAY:
		return UNIFORM_SAMPLER;
	default:
		// A type that falls through to here can't be set: the send methods check the base type and
		// return without uploading.
		return UNIFORM_UNKNOWN;
	}
}

// For a square matrix this is the side, so a mat3 gives 3 and takes 3 * 3 = 9 floats per element.
// Scalars, samplers and non-square matrices give 1.
int Shader::getUniformTypeComponents(GLenum type) const
{
	switch (type)
	{
	case GL_INT_VEC2: case GL_FLOAT_VEC2: case GL_BOOL_VEC2: case GL_FLOAT_MAT2:
		return 2;
	case GL_INT_VEC3: case GL_FLOAT_VEC3: case GL_BOOL_VEC3: case GL_FLOAT_MAT3:
		return 3;
	case GL_INT_VEC4: case GL_FLOAT_VEC4: case GL_BOOL_VEC4: case GL_FLOAT_MAT4:
		return 4;
	default:
		return 1;
	}
}

void Shader::mapActiveUniforms()
{
	for (GLint &b : builtinUniforms)
		b = -1;
	// This also drops the values remembered as sent, so alreadySent can't skip an upload that a
	// newly linked program still needs.
	uniforms.clear();

	// Bound for the queries only: the program bound before comes back after.
	GLuint activeprogram = gl.getProgram();
	gl.bindProgramForUpload(program);

	GLint numuniforms = gl.getActiveUniformCount(program);

	for (GLint i = 0; i < numuniforms; i++)
	{
		GLint count = 0;
		GLenum gltype = 0;
		UniformInfo u;
		gl.getActiveUniform(program, (GLuint) i, u.name, count, gltype);
		u.count = count;
		// Looked up by the name GL gave, before the array suffix is cut off below.
		u.location = gl.getUniformLocation(program, u.name.c_str());
		u.baseType = getUniformBaseType(gltype);
		u.components = u.baseType == UNIFORM_SAMPLER ? 1 : getUniformTypeComponents(gltype);

		if (u.baseType == UNIFORM_SAMPLER && u.location >= 0)
			gl.setUniformInt(u.location, 0);

		// Drivers name arrays "a[0]"; scripts know them as "a".
		if (u.name.length() >= 4)
		{
			// Only a suffix at the very end is cut: "lights[0]" has length 9 and the match at 6,
			// so it becomes "lights". In "a[0].b" the match at 1 is not the last three characters,
			// and the name stays whole.
			size_t pos = u.name.find("[0]");
			if (pos != std::string::npos && pos == u.name.length() - 3)
				u.name.erase(pos);
		}

		BuiltinUniform builtin;
		if (builtinNames.find(u.name.c_str(), builtin))
			builtinUniforms[builtin] = u.location;

		// An active uniform can lack a location, as GL's own built-in ones do; left out, it is
		// simply unknown to getUniformInfo.
		if (u.location != -1)
			uniforms[u.name] = u;
	}

	gl.bindProgramForUpload(activeprogram);
}

// Builds the program from the stored source and returns true, or throws with no program left
// behind. Also used to rebuild after the context was lost, so it resets what was remembered about
// the old program.
bool Shader::loadVolatile()
{
	DebugGroup group("Shader load");

	// A new program has none of the old one's uniform values. Each remembered value is reset to
	// something that forces the next check to upload; a point size of -1, for one, matches no real
	// size.
	lastViewport = OpenGL::Viewport();
	lastFramebuffer = 0;
	screenParamsKnown = false;
	lastPointSize = -1.0f;
	sentMatrices.forget();
	for (GLint &v : videoTextureUnits)
		v = 0;
	activeTexUnits.assign((size_t) std::max(gl.getMaxTextureUnits() - 1, 0), 0);

	int lang = gl.getCaps().es ? 1 : 0;
	int gamma = isGammaCorrect() ? 1 : 0;
	const ShaderSource &defaults = defaultCode[lang][gamma];
	std::string vertexcode = shaderSource.vertex.empty() ? defaults.vertex : shaderSource.vertex;
	std::string pixelcode = shaderSource.pixel.empty() ? defaults.pixel : shaderSource.pixel;
	// Only the default vertex stage takes vertices transformed before the draw.
	batchable = vertexcode == defaults.vertex && !readsModelView(pixelcode, defaults.pixel);

	GLuint vertexid = 0;
	GLuint pixelid = 0;
	try
	{
		vertexid = compileCode(STAGE_VERTEX, vertexcode);
		pixelid = compileCode(STAGE_PIXEL, pixelcode);
	}
	catch (Exception &)
	{
		// If the pixel stage fails, the vertex stage compiled before it would otherwise leak.
		gl.deleteStage(vertexid);
		throw;
	}

	const char *names[ATTRIB_MAX_ENUM] = {};
	for (int i = 0; i < ATTRIB_MAX_ENUM; i++)
		attribNames.find((VertexAttribID) i, names[i]);

	bool linked = false;
	program = gl.linkProgram(vertexid, pixelid, names, ATTRIB_MAX_ENUM, linked);
	// The stages are not needed after linking, whether it worked or not.
	gl.deleteStage(vertexid);
	gl.deleteStage(pixelid);
	if (program == 0)
		throw Exception("Cannot create shader program object.");

	if (!linked)
	{
		// The log is read from the program, so it must be fetched before the program is deleted.
		std::string warnings = getProgramWarnings();
		gl.deleteProgramNow(program);
		// Keeps a later unload from deleting the same program again.
		program = 0;
		throw Exception("Cannot link shader program object:\n%s", warnings.c_str());
	}

	// Locations exist only once the program is linked, so this can't move up.
	mapActiveUniforms();

	for (int i = 0; i < ATTRIB_MAX_ENUM; i++)
	{
		const char *name = nullptr;
		builtinAttributes[i] = attribNames.find((VertexAttribID) i, name) ? gl.getAttribLocation(program, name) : -1;
	}

	if (getCurrent() == this)
	{
		// Reattach with its textures after a context change.
		setCurrent(nullptr);
		// attach does nothing for a shader that is already current, which is why the current one
		// was cleared just before.
		attach(false);
		checkSetBuiltinUniforms();
	}

	return true;
}

void Shader::unloadVolatile()
{
	if (program != 0)
	{
		// The current shader and the bound program belong to the context's thread, so other
		// threads skip the unbinding.
		if (gl.isContextThread() && getCurrent() == this)
			gl.useProgram(0);

		gl.deleteObject(OpenGL::OBJECT_PROGRAM, program);
		program = 0;
	}

	thread::Lock lock(unitLock());
	// One count is given back for each unit this shader holds, matching the single count countUnit
	// took for it.
	for (size_t i = 0; i < activeTexUnits.size(); i++)
	{
		if (activeTexUnits[i] > 0 && i < textureCounters.size())
			textureCounters[i] = std::max(textureCounters[i] - 1, 0);
	}
	// Zeroed so that a second unload, such as the destructor's after an earlier one, gives nothing
	// back twice.
	activeTexUnits.assign(activeTexUnits.size(), 0);

	// These describe the program that is gone. The names' texture units in texUnitPool stay, so a
	// reloaded shader uses the same units again.
	attributes.clear();
	uniforms.clear();
	shaderWarnings.clear();
	for (GLint &b : builtinUniforms)
		b = -1;
}

std::string Shader::getProgramWarnings() const
{
	return gl.getProgramLog(program);
}

std::string Shader::getWarnings() const
{
	std::string ws;
	for (const auto &w : shaderWarnings)
	{
		const char *stagestr = nullptr;
		if (stageNames.find(w.first, stagestr))
			ws += std::string(stagestr) + " shader:\n" + w.second;
	}
	ws += getProgramWarnings();
	return ws;
}

// Makes this the current shader, and does nothing if it already is. A temporary attach leaves out
// the textures, so it is not enough to draw with them.
void Shader::attach(bool temporary)
{
	if (getCurrent() != this)
	{
		gl.useProgram(program);
		setCurrent(this);

		if (!temporary)
			bindTextures();
	}
}

void Shader::bindTextures()
{
	// Extern textures live on units 1 and up; unit 0 is the drawable's.
	for (size_t i = 0; i < activeTexUnits.size(); i++)
	{
		if (activeTexUnits[i] > 0)
			gl.bindTextureToUnit(activeTexUnits[i], (int) i + 1, false);
	}
	// Leaves unit 0 active, so that the next plain texture bind reaches the drawable's unit and
	// not one of the shader's.
	gl.setTextureUnit(0);
}

void Shader::detach()
{
	// With a default shader set, detaching means switching to it; only without one is program 0
	// bound.
	if (defaultShader != nullptr)
	{
		if (getCurrent() != defaultShader)
			defaultShader->attach();
		return;
	}

	if (getCurrent() != nullptr)
		gl.useProgram(0);
	setCurrent(nullptr);
}

// Returns null for an unknown name, which the send methods accept. The pointer stays good until
// the uniforms are cleared by an unload or a reload.
const Shader::UniformInfo *Shader::getUniformInfo(const std::string &name) const
{
	auto it = uniforms.find(name);
	return it != uniforms.end() ? &it->second : nullptr;
}

// Compares raw bytes and, when they differ, records the new ones at once. A caller that gets false
// must therefore go on to upload, or the record would claim a value GL never received.
bool Shader::alreadySent(const UniformInfo *info, const void *values, size_t bytes)
{
	const char *v = (const char *) values;
	if (info->sent.size() == bytes && memcmp(info->sent.data(), v, bytes) == 0)
		return true;
	info->sent.assign(v, v + bytes);
	return false;
}

void Shader::sendInts(const UniformInfo *info, const GLint *vec, int count)
{
	if (info == nullptr || (info->baseType != UNIFORM_INT && info->baseType != UNIFORM_BOOL))
		return;

	// Checked before the attacher is made, so a repeated value costs no program switch. Two ivec3
	// elements compare 4 * 3 * 2 = 24 bytes.
	if (alreadySent(info, vec, sizeof(GLint) * (size_t) info->components * (size_t) count))
		return;
	TemporaryAttacher attacher(this);
	gl.setUniformInts(info->location, info->components, count, vec);
}

void Shader::sendFloats(const UniformInfo *info, const GLfloat *vec, int count)
{
	// Booleans are accepted here as well as in sendInts, since GL lets a bool uniform be set from
	// floats or ints.
	if (info == nullptr || (info->baseType != UNIFORM_FLOAT && info->baseType != UNIFORM_BOOL))
		return;

	if (alreadySent(info, vec, sizeof(GLfloat) * (size_t) info->components * (size_t) count))
		return;
	TemporaryAttacher attacher(this);
	gl.setUniformFloats(info->location, info->components, count, vec);
}

void Shader::sendMatrices(const UniformInfo *info, const GLfloat *m, int count)
{
	if (info == nullptr || info->baseType != UNIFORM_MATRIX)
		return;

	// Non-square matrices report one component: the caller sized the values
	// from that, so a 2x2 upload would read past them.
	if (info->components < 2 || info->components > 4)
		return;

	size_t n = (size_t) info->components;
	// Two mat3 elements compare 4 * 3 * 3 * 2 = 72 bytes.
	if (alreadySent(info, m, sizeof(GLfloat) * n * n * (size_t) count))
		return;
	TemporaryAttacher attacher(this);
	gl.setUniformMatrices(info->location, info->components, count, m);
}

// Binds the texture to the unit kept for this name, points the sampler at it and holds a reference
// until another texture replaces it or the shader is destroyed. The texture must not be null.
void Shader::sendTexture(const UniformInfo *info, Texture *texture)
{
	if (info == nullptr || info->baseType != UNIFORM_SAMPLER)
		return;

	GLuint handle = texture->getHandle();
	GLint texunit = getTextureUnit(info->name);

	TemporaryAttacher attacher(this);

	gl.bindTextureToUnit(handle, texunit, true);
	gl.setUniformInt(info->location, texunit);

	size_t index = (size_t) texunit - 1;
	// Must come before the handle is stored: countUnit takes an empty slot to mean that the unit
	// is not yet counted for this shader.
	countUnit(index);
	activeTexUnits[index] = handle;

	retainObject(info->name, texture);
}

// Counts a unit at most once per shader, so replacing one texture with another leaves the count
// alone and unloadVolatile can give back exactly one.
void Shader::countUnit(size_t index)
{
	if (activeTexUnits[index] != 0)
		return;
	thread::Lock lock(unitLock());
	++textureCounters[index];
}

// Picks a unit for a name once and keeps it. The unit is not marked as taken here: the caller has
// to call countUnit, or the next name could be given the same one.
GLint Shader::getTextureUnit(const std::string &name)
{
	auto it = texUnitPool.find(name);
	if (it != texUnitPool.end())
		return it->second;

	int texunit = -1;

	// A unit free in every shader, else one free in this shader.
	{
		thread::Lock lock(unitLock());
		for (size_t i = 0; i < textureCounters.size() && i < activeTexUnits.size(); i++)
		{
			// A unit no other shader holds needs no rebinding when shaders are switched. If units
			// 1 and 2 are held and 3 is not, index 2 is the first zero and the result is 3.
			if (textureCounters[i] == 0)
			{
				texunit = (int) i + 1;
				break;
			}
		}
	}

	if (texunit == -1)
	{
		// Sharing a unit with another shader works because attach binds this shader's own textures
		// again.
		for (size_t i = 0; i < activeTexUnits.size(); i++)
		{
			if (activeTexUnits[i] == 0)
			{
				texunit = (int) i + 1;
				break;
			}
		}
	}

	if (texunit == -1)
		throw Exception("No more texture units available for shader.");

	texUnitPool[name] = texunit;
	return texunit;
}

void Shader::retainObject(const std::string &name, Object *object)
{
	// Retained before the old object is released: if the same object is sent again and this shader
	// has its last reference, the other order would destroy it.
	object->retain();
	auto it = boundRetainables.find(name);
	if (it != boundRetainables.end())
	{
		it->second->release();
		it->second = object;
	}
	else
		boundRetainables[name] = object;
}

Shader::UniformType Shader::getExternVariable(const std::string &name, int &components, int &count)
{
	const UniformInfo *info = getUniformInfo(name);
	if (info == nullptr)
	{
		components = 0;
		count = 0;
		return UNIFORM_UNKNOWN;
	}

	components = info->components;
	count = info->count;
	// A matrix is reported as floats, with its side as the component count.
	return info->baseType == UNIFORM_MATRIX ? UNIFORM_FLOAT : info->baseType;
}

GLint Shader::getAttribLocation(const std::string &name)
{
	auto it = attributes.find(name);
	if (it != attributes.end())
		return it->second;

	GLint location = gl.getAttribLocation(program, name.c_str());
	// A location of -1 is remembered too, so a missing attribute is asked for only once per
	// program.
	attributes[name] = location;
	return location;
}

void Shader::checkSetScreenParams()
{
	// Read from the back end's record, not the canvas the game set: a run
	// gathered before a canvas was set goes out while the screen is bound.
	OpenGL::Viewport view = gl.getViewport();
	GLuint framebuffer = gl.getFramebuffer();

	// The flag is needed as well as the comparison, because the reset viewport and framebuffer 0
	// could equal the real ones before anything was uploaded.
	if (screenParamsKnown && view == lastViewport && lastFramebuffer == framebuffer)
		return;

	GLfloat params[4];
	if (gl.isCanvasBound())
	{
		// Canvases are drawn upright already.
		params[0] = (GLfloat) view.w;
		params[1] = (GLfloat) view.h;
		params[2] = 1.0f;
		params[3] = 0.0f;
	}
	else
	{
		// Pixel y counts from the top of the screen.
		params[0] = (GLfloat) view.w;
		params[1] = (GLfloat) view.h;
		// A scale and an offset that turn y over, as GL counts it from the bottom: at a height of
		// 600, y = 10 becomes -10 + 600 = 590.
		params[2] = -1.0f;
		params[3] = (GLfloat) view.h;
	}

	GLint location = builtinUniforms[BUILTIN_SCREEN_SIZE];
	if (location >= 0)
	{
		TemporaryAttacher attacher(this);
		gl.setUniformFloats(location, 4, 1, params);
	}

	// Recorded even if the program lacks the uniform, so the next call with the same target
	// returns early.
	lastFramebuffer = framebuffer;
	lastViewport = view;
	screenParamsKnown = true;
}

// Uploads what has changed since this shader last received it. The screen values go to both kinds
// of GL, the point size and matrices to ES alone.
void Shader::checkSetBuiltinUniforms()
{
	checkSetScreenParams();

	// Desktop GL feeds these from its fixed-function state.
	if (!gl.getCaps().es)
		return;

	if (gl.getPointSize() != lastPointSize)
	{
		GLint location = builtinUniforms[BUILTIN_POINT_SIZE];
		if (location >= 0)
		{
			TemporaryAttacher attacher(this);
			gl.setUniformFloat(location, gl.getPointSize());
		}
		lastPointSize = gl.getPointSize();
	}

	const Matrix4 &curxform = gl.getDrawTransform();
	const Matrix4 &curproj = gl.matrices.projection.back();

	// One attacher covers all the matrix uploads below, so the program is switched at most once
	// for them.
	TemporaryAttacher attacher(this);
	bool tpmatrixneedsupdate = false;

	if (sentMatrices.takeTransform(curxform))
	{
		GLint location = builtinUniforms[BUILTIN_TRANSFORM_MATRIX];
		if (location >= 0)
			gl.setUniformMatrices(location, 4, 1, curxform.getElements());

		location = builtinUniforms[BUILTIN_NORMAL_MATRIX];
		if (location >= 0)
		{
			// The inverse transpose keeps normals at right angles to their surface under uneven
			// scaling: scaling x by 2 scales a normal's x by 0.5.
			Matrix3 normalmatrix = Matrix3(curxform).transposedInverse();
			gl.setUniformMatrices(location, 3, 1, normalmatrix.getElements());
		}

		tpmatrixneedsupdate = true;
	}

	if (sentMatrices.takeProjection(curproj))
	{
		GLint location = builtinUniforms[BUILTIN_PROJECTION_MATRIX];
		if (location >= 0)
			gl.setUniformMatrices(location, 4, 1, curproj.getElements());

		tpmatrixneedsupdate = true;
	}

	// The product depends on both matrices, so it is worked out once after both checks, and only
	// if one of them changed.
	if (tpmatrixneedsupdate)
	{
		GLint location = builtinUniforms[BUILTIN_TRANSFORM_PROJECTION_MATRIX];
		if (location >= 0)
		{
			// In this order a vertex goes through the transform first and the projection second.
			Matrix4 tp = curproj * curxform;
			gl.setUniformMatrices(location, 4, 1, tp.getElements());
		}
	}
}

void Shader::setVideoTextures(GLuint ytexture, GLuint cbtexture, GLuint crtexture)
{
	TemporaryAttacher attacher(this);

	const BuiltinUniform builtins[3] = {BUILTIN_VIDEO_Y_CHANNEL, BUILTIN_VIDEO_CB_CHANNEL, BUILTIN_VIDEO_CR_CHANNEL};

	// Once the Y channel has a unit, later calls skip this and only swap the textures.
	if (videoTextureUnits[0] == 0)
	{
		for (int i = 0; i < 3; i++)
		{
			GLint location = builtinUniforms[builtins[i]];
			const char *name = nullptr;
			// A channel the program doesn't use keeps unit 0, which the loop below takes as
			// nothing to bind.
			if (location >= 0 && builtinNames.find(builtins[i], name))
			{
				videoTextureUnits[i] = getTextureUnit(name);
				countUnit((size_t) videoTextureUnits[i] - 1);
				gl.setUniformInt(location, videoTextureUnits[i]);
			}
		}
	}

	const GLuint textures[3] = {ytexture, cbtexture, crtexture};
	for (int i = 0; i < 3; i++)
	{
		if (videoTextureUnits[i] != 0)
		{
			// Recorded so that bindTextures can bring the planes back after a shader switch or an
			// upload.
			activeTexUnits[(size_t) videoTextureUnits[i] - 1] = textures[i];
			gl.bindTextureToUnit(textures[i], videoTextureUnits[i], false);
		}
	}

	gl.setTextureUnit(0);
}

bool Shader::getConstant(UniformType in, const char *&out) { return uniformTypes.find(in, out); }
bool Shader::getConstant(const char *in, VertexAttribID &out) { return attribNames.find(in, out); }
bool Shader::getConstant(VertexAttribID in, const char *&out) { return attribNames.find(in, out); }

StringMap<Shader::ShaderStage, Shader::STAGE_MAX_ENUM>::Entry Shader::stageNameEntries[] =
{
	{"vertex", STAGE_VERTEX},
	{"pixel", STAGE_PIXEL},
};
// Built from the entries above it; statics within one source file are initialised in the order
// they are defined, so the table has to come first.
StringMap<Shader::ShaderStage, Shader::STAGE_MAX_ENUM> Shader::stageNames(Shader::stageNameEntries);

StringMap<Shader::UniformType, Shader::UNIFORM_MAX_ENUM>::Entry Shader::uniformTypeEntries[] =
{
	{"float", UNIFORM_FLOAT},
	{"matrix", UNIFORM_MATRIX},
	{"int", UNIFORM_INT},
	{"bool", UNIFORM_BOOL},
	{"image", UNIFORM_SAMPLER},
	{"unknown", UNIFORM_UNKNOWN},
};
StringMap<Shader::UniformType, Shader::UNIFORM_MAX_ENUM> Shader::uniformTypes(Shader::uniformTypeEntries);

// loadVolatile hands these names to the linker by attribute id and then asks for their locations,
// so they must match the names in the vertex code.
StringMap<VertexAttribID, ATTRIB_MAX_ENUM>::Entry Shader::attribNameEntries[] =
{
	{"VertexPosition", ATTRIB_POS},
	{"VertexTexCoord", ATTRIB_TEXCOORD},
	{"VertexColor", ATTRIB_COLOR},
	{"ConstantColor", ATTRIB_CONSTANTCOLOR},
};
StringMap<VertexAttribID, ATTRIB_MAX_ENUM> Shader::attribNames(Shader::attribNameEntries);

// mapActiveUniforms looks active uniforms up here by exact name, so a uniform declared under one
// of these names is filled in by the engine.
StringMap<Shader::BuiltinUniform, Shader::BUILTIN_MAX_ENUM>::Entry Shader::builtinNameEntries[] =
{
	{"TransformMatrix", BUILTIN_TRANSFORM_MATRIX},
	{"ProjectionMatrix", BUILTIN_PROJECTION_MATRIX},
	{"TransformProjectionMatrix", BUILTIN_TRANSFORM_PROJECTION_MATRIX},
	{"NormalMatrix", BUILTIN_NORMAL_MATRIX},
	{"dido_PointSize", BUILTIN_POINT_SIZE},
	{"dido_ScreenSize", BUILTIN_SCREEN_SIZE},
	{"dido_VideoYChannel", BUILTIN_VIDEO_Y_CHANNEL},
	{"dido_VideoCbChannel", BUILTIN_VIDEO_CB_CHANNEL},
	{"dido_VideoCrChannel", BUILTIN_VIDEO_CR_CHANNEL},
};
StringMap<Shader::BuiltinUniform, Shader::BUILTIN_MAX_ENUM> Shader::builtinNames(Shader::builtinNameEntries);

} // opengl
} // graphics
} // dido
