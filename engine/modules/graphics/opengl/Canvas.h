#pragma once

#include "modules/graphics/Texture.h"
#include "modules/graphics/Volatile.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

// A texture the renderer can draw into.
class Canvas : public Texture, public Volatile
{
public:
	// The canvas being drawn into; null while drawing to the screen.
	static Canvas *current;
};

} // opengl
} // graphics
} // dido
