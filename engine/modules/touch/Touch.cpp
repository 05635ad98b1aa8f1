/*
 * Creates the touch module from a table of back ends, in which SDL is the single entry.
 */
#include "Touch.h"
#include "sdl/Touch.h"
#include "common/backends.h"

namespace dido
{
namespace touch
{

namespace
{

const Backend<Touch> backends[] = {
	{"sdl", newInstance<sdl::Touch, Touch>},
};

} // anonymous

Touch *Touch::create()
{
	return startFirstBackend("touch", backends);
}

} // touch
} // dido
