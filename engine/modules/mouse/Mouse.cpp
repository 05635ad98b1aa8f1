/*
 * Creates the mouse module from the first back end that starts; SDL is the only entry.
 */
#include "Mouse.h"
#include "sdl/Mouse.h"
#include "common/backends.h"

namespace dido
{
namespace mouse
{

namespace
{

const Backend<Mouse> backends[] = {
	{"sdl", newInstance<sdl::Mouse, Mouse>},
};

} // anonymous

Mouse *Mouse::create()
{
	return startFirstBackend("mouse", backends);
}

} // mouse
} // dido
