#pragma once

// What images and canvases do alike to their GL texture: set its filter and
// its wrap through the state cache. A texture not loaded (0) only keeps them,
// for the next load to apply.

#include "OpenGL.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

// The cache may lower f's anisotropy to what the context allows.
void applyTextureFilter(GLuint texture, Texture::Filter &f);

// w is first fitted to what a width x height texture can use on this
// context; whether it stayed as asked.
bool applyTextureWrap(GLuint texture, Texture::Wrap &w, int width, int height);

} // opengl
} // graphics
} // dido
