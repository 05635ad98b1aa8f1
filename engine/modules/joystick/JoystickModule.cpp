/*
 * Chooses the joystick module's back end at start-up from a table whose one entry is SDL.
 */
#include "JoystickModule.h"
#include "sdl/JoystickModule.h"
#include "common/backends.h"

namespace dido
{
namespace joystick
{

namespace
{

const Backend<JoystickModule> backends[] = {
	{"sdl", newInstance<sdl::JoystickModule, JoystickModule>},
};

} // anonymous

JoystickModule *JoystickModule::create()
{
	return startFirstBackend("joystick", backends);
}

} // joystick
} // dido
