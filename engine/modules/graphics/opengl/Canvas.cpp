#include "Canvas.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

Canvas *Canvas::current = nullptr;

} // opengl
} // graphics
} // dido
