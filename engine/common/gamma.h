#pragma once

// The gamma-correct setting from conf.lua, kept here until graphics owns it.

namespace dido
{
namespace graphics
{

// Process-wide: set by the boot before any window exists, read (and possibly
// cleared) by the window while it picks the framebuffer.
void setGammaCorrect(bool gammacorrect);
bool isGammaCorrect();

} // graphics
} // dido
