-- The graphics module's Lua half: turns game shader code into full GLSL for
-- the context's language, rewrites compiler messages, and hands the default
-- shader sources to the engine.

local table_concat, ipairs = table.concat, ipairs

local GLSL = {}

GLSL.VERSION = "#version 120"
GLSL.VERSION_ES = "#version 100"

GLSL.SYNTAX = [[
#ifndef GL_ES
#define lowp
#define mediump
#define highp
#endif
#define number float
#define Image sampler2D
#define extern uniform
#define Texel texture2D
#pragma optionNV(strict on)]]

-- Uniforms shared by both stages.
GLSL.UNIFORMS = [[
#ifdef GL_ES
#if defined(VERTEX) || defined(GL_FRAGMENT_PRECISION_HIGH)
#define DIDO_UNIFORM_PRECISION highp
#else
#define DIDO_UNIFORM_PRECISION mediump
#endif
uniform DIDO_UNIFORM_PRECISION mat4 TransformMatrix;
uniform DIDO_UNIFORM_PRECISION mat4 ProjectionMatrix;
uniform DIDO_UNIFORM_PRECISION mat4 TransformProjectionMatrix;
uniform DIDO_UNIFORM_PRECISION mat3 NormalMatrix;
#else
#define TransformMatrix gl_ModelViewMatrix
#define ProjectionMatrix gl_ProjectionMatrix
#define TransformProjectionMatrix gl_ModelViewProjectionMatrix
#define NormalMatrix gl_NormalMatrix
#endif
uniform mediump vec4 dido_ScreenSize;]]

-- Gamma conversion; the vector forms pick per component without bvec mixes,
-- which neither GLSL 1.20 nor GLSL ES 1.00 has.
GLSL.FUNCTIONS = [[
float gammaToLinearPrecise(float c) {
	return c <= 0.04045 ? c * 0.077399380804954 : pow((c + 0.055) * 0.9478672985782, 2.4);
}
vec3 gammaToLinearPrecise(vec3 c) {
	vec3 cmp = vec3(lessThanEqual(c, vec3(0.04045)));
	c.r = mix(pow((c.r + 0.055) * 0.9478672985782, 2.4), c.r * 0.077399380804954, cmp.r);
	c.g = mix(pow((c.g + 0.055) * 0.9478672985782, 2.4), c.g * 0.077399380804954, cmp.g);
	c.b = mix(pow((c.b + 0.055) * 0.9478672985782, 2.4), c.b * 0.077399380804954, cmp.b);
	return c;
}
vec4 gammaToLinearPrecise(vec4 c) { return vec4(gammaToLinearPrecise(c.rgb), c.a); }
float linearToGammaPrecise(float c) {
	return c < 0.0031308 ? c * 12.92 : 1.055 * pow(c, 1.0 / 2.4) - 0.055;
}
vec3 linearToGammaPrecise(vec3 c) {
	vec3 cmp = vec3(lessThanEqual(c, vec3(0.0031308)));
	c.r = mix(1.055 * pow(c.r, 1.0 / 2.4) - 0.055, c.r * 12.92, cmp.r);
	c.g = mix(1.055 * pow(c.g, 1.0 / 2.4) - 0.055, c.g * 12.92, cmp.g);
	c.b = mix(1.055 * pow(c.b, 1.0 / 2.4) - 0.055, c.b * 12.92, cmp.b);
	return c;
}
vec4 linearToGammaPrecise(vec4 c) { return vec4(linearToGammaPrecise(c.rgb), c.a); }
mediump float gammaToLinearFast(mediump float c) { return pow(max(c, 0.0), 2.2); }
mediump vec3 gammaToLinearFast(mediump vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
mediump vec4 gammaToLinearFast(mediump vec4 c) { return vec4(gammaToLinearFast(c.rgb), c.a); }
mediump float linearToGammaFast(mediump float c) { return pow(max(c, 0.0), 1.0 / 2.2); }
mediump vec3 linearToGammaFast(mediump vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
mediump vec4 linearToGammaFast(mediump vec4 c) { return vec4(linearToGammaFast(c.rgb), c.a); }
#ifdef DIDO_PRECISE_GAMMA
#define gammaToLinear gammaToLinearPrecise
#define linearToGamma linearToGammaPrecise
#else
#define gammaToLinear gammaToLinearFast
#define linearToGamma linearToGammaFast
#endif
#ifdef DIDO_GAMMA_CORRECT
#define gammaCorrectColor gammaToLinear
#define unGammaCorrectColor linearToGamma
#define gammaCorrectColorPrecise gammaToLinearPrecise
#define unGammaCorrectColorPrecise linearToGammaPrecise
#define gammaCorrectColorFast gammaToLinearFast
#define unGammaCorrectColorFast linearToGammaFast
#else
#define gammaCorrectColor
#define unGammaCorrectColor
#define gammaCorrectColorPrecise
#define unGammaCorrectColorPrecise
#define gammaCorrectColorFast
#define unGammaCorrectColorFast
#endif]]

GLSL.VERTEX = {
	HEADER = [[
#define VERTEX
#define DIDO_PRECISE_GAMMA
attribute vec4 VertexPosition;
attribute vec4 VertexTexCoord;
attribute vec4 VertexColor;
attribute vec4 ConstantColor;
varying vec4 VaryingTexCoord;
varying vec4 VaryingColor;
#ifdef GL_ES
uniform mediump float dido_PointSize;
#endif]],

	FUNCTIONS = "",

	FOOTER = [[
void main() {
	VaryingTexCoord = VertexTexCoord;
	VaryingColor = gammaCorrectColor(VertexColor) * ConstantColor;
#ifdef GL_ES
	gl_PointSize = dido_PointSize;
#endif
	gl_Position = position(TransformProjectionMatrix, VertexPosition);
}]],
}

GLSL.PIXEL = {
	HEADER = [[
#define PIXEL
#ifdef GL_ES
precision mediump float;
#endif
varying highp   vec4 VaryingTexCoord;
varying mediump vec4 VaryingColor;
#define dido_Canvases gl_FragData
uniform sampler2D _tex0_;]],

	FUNCTIONS = [[
uniform sampler2D dido_VideoYChannel;
uniform sampler2D dido_VideoCbChannel;
uniform sampler2D dido_VideoCrChannel;
vec4 VideoTexel(vec2 texcoords) {
	vec3 yuv;
	yuv[0] = Texel(dido_VideoYChannel, texcoords).r;
	yuv[1] = Texel(dido_VideoCbChannel, texcoords).r;
	yuv[2] = Texel(dido_VideoCrChannel, texcoords).r;
	yuv += vec3(-0.0627451017, -0.501960814, -0.501960814);
	vec4 color;
	color.r = dot(yuv, vec3(1.164, 0.000, 1.596));
	color.g = dot(yuv, vec3(1.164, -0.391, -0.813));
	color.b = dot(yuv, vec3(1.164, 2.018, 0.000));
	color.a = 1.0;
	return gammaCorrectColor(color);
}]],

	FOOTER = [[
void main() {
	// _tex0_ is always referenced, so every program has it.
	float dummy = Texel(_tex0_, vec2(.5)).r;
	vec2 pixelcoord = vec2(gl_FragCoord.x, (gl_FragCoord.y * dido_ScreenSize.z) + dido_ScreenSize.w);
	gl_FragColor = effect(VaryingColor, _tex0_, VaryingTexCoord.st, pixelcoord);
}]],

	FOOTER_MULTI_CANVAS = [[
void main() {
	float dummy = Texel(_tex0_, vec2(.5)).r;
	vec2 pixelcoord = vec2(gl_FragCoord.x, (gl_FragCoord.y * dido_ScreenSize.z) + dido_ScreenSize.w);
	effects(VaryingColor, _tex0_, VaryingTexCoord.st, pixelcoord);
}]],
}

local function createShaderStageCode(stage, code, lang, gammacorrect, multicanvas)
	stage = stage:upper()
	local lines = {
		lang == "glsles" and GLSL.VERSION_ES or GLSL.VERSION,
		GLSL.SYNTAX,
		gammacorrect and "#define DIDO_GAMMA_CORRECT 1" or "",
		GLSL[stage].HEADER,
		GLSL.UNIFORMS,
		GLSL.FUNCTIONS,
		GLSL[stage].FUNCTIONS,
		lang == "glsles" and "#line 1" or "#line 0",
		code,
		multicanvas and GLSL[stage].FOOTER_MULTI_CANVAS or GLSL[stage].FOOTER,
	}
	return table_concat(lines, "\n")
end

local function isVertexCode(code)
	return code:match("vec4%s+position%s*%(") ~= nil
end

local function isPixelCode(code)
	if code:match("vec4%s+effect%s*%(") then
		return true
	elseif code:match("void%s+effects%s*%(") then
		-- Multi-canvas.
		return true, true
	else
		return false
	end
end

function dido.graphics._shaderCodeToGLSL(arg1, arg2)
	local vertexcode, pixelcode
	local is_multicanvas = false

	if arg1 then
		if isVertexCode(arg1) then
			vertexcode = arg1
		end

		local ispixel, isMultiCanvas = isPixelCode(arg1)
		if ispixel then
			pixelcode = arg1
			is_multicanvas = isMultiCanvas
		end
	end

	if arg2 then
		if isVertexCode(arg2) then
			vertexcode = arg2
		end

		local ispixel, isMultiCanvas = isPixelCode(arg2)
		if ispixel then
			pixelcode = arg2
			is_multicanvas = isMultiCanvas
		end
	end

	local lang = "glsl"
	if dido.graphics.getRendererInfo() == "OpenGL ES" then
		lang = "glsles"
	end

	local gammacorrect = dido.graphics.isGammaCorrect()

	if vertexcode then
		vertexcode = createShaderStageCode("VERTEX", vertexcode, lang, gammacorrect)
	end
	if pixelcode then
		pixelcode = createShaderStageCode("PIXEL", pixelcode, lang, gammacorrect, is_multicanvas)
	end

	return vertexcode, pixelcode
end

function dido.graphics._transformGLSLErrorMessages(message)
	local shadertype = message:match("Cannot compile (%a+) shader code")
	if not shadertype then
		return message
	end
	local lines = {"Cannot compile " .. shadertype .. " shader code:"}
	for l in message:gmatch("[^\n]+") do
		-- 0(<line>) : <kind> <words>: <text>
		local linenumber, what, message = l:match("^0%((%d+)%)%s*:%s*(%w+)[^:]+:%s*(.+)$")
		if not linenumber then
			-- <word>: 0:<line>: <kind>(<code>) <text>
			linenumber, what, message = l:match("^%w+: 0:(%d+):%s*(%w+)%([^%)]+%)%s*(.+)$")
		end
		if not linenumber then
			-- <kind>: <n>:<line>: <text>
			what, linenumber, message = l:match("^(%w+): %d+:(%d+): (.+)$")
		end
		if linenumber and what and message then
			lines[#lines + 1] = ("Line %d: %s: %s"):format(linenumber, what, message)
		end
	end
	-- Nothing matched: keep the driver's own text.
	if #lines == 1 then
		return message
	end
	return table_concat(lines, "\n")
end

local defaultcode = {
	vertex = [[
vec4 position(mat4 transform_proj, vec4 vertpos) {
	return transform_proj * vertpos;
}]],
	pixel = [[
vec4 effect(mediump vec4 vcolor, Image tex, vec2 texcoord, vec2 pixcoord) {
	return Texel(tex, texcoord) * vcolor;
}]],
	videopixel = [[
vec4 effect(mediump vec4 vcolor, Image tex, vec2 texcoord, vec2 pixcoord) {
	return VideoTexel(texcoord) * vcolor;
}]],
}

local defaults = {}
local defaults_gammacorrect = {}

for _, lang in ipairs({"glsl", "glsles"}) do
	for _, gammacorrect in ipairs({false, true}) do
		local t = gammacorrect and defaults_gammacorrect or defaults
		t[lang] = {
			vertex = createShaderStageCode("VERTEX", defaultcode.vertex, lang, gammacorrect),
			pixel = createShaderStageCode("PIXEL", defaultcode.pixel, lang, gammacorrect, false),
			videopixel = createShaderStageCode("PIXEL", defaultcode.videopixel, lang, gammacorrect, false),
		}
	end
end

dido.graphics._setDefaultShaderCode(defaults, defaults_gammacorrect)

function dido.graphics.newVideo(file, loadaudio)
	local video = dido.graphics._newVideo(file)
	local source, success

	if loadaudio ~= false and dido.audio then
		success, source = pcall(dido.audio.newSource, video:getStream():getFilename())
	end
	if success then
		video:setSource(source)
	elseif loadaudio == true then
		if dido.audio then
			error("Video had no audio track", 2)
		else
			error("dido.audio was not loaded", 2)
		end
	else
		video:getStream():setSync()
	end

	return video
end
