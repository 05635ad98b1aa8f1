#pragma once

#include <string>

namespace dido
{
namespace graphics
{
namespace opengl
{

// Whether the current context is at least that version, with the text it
// reports (version, renderer, vendor). The window asks this of each context
// it makes; it is the GL back end's, which alone calls GL.
bool checkContextVersion(void *(*load)(const char *name), bool gles, int major, int minor, std::string &version);

} // opengl
} // graphics
} // dido
