/*
 * Creates the physics module, handled as a plain Module, from the first back end that starts.
 */
#include "Physics.h"
#include "box2d/Physics.h"
#include "common/backends.h"

namespace dido
{
namespace physics
{

namespace
{

const Backend<Module> backends[] = {
	{ "box2d", newInstance<box2d::Physics, Module> },
};

} // anonymous

Module *createPhysics()
{
	return startFirstBackend("physics", backends);
}

} // physics
} // dido
