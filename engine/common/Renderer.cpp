/*
 * Looks in the graphics slot; a module that is no Renderer gives null.
 */
#include "Renderer.h"
#include "Module.h"

namespace dido
{

Renderer *Renderer::live()
{
	return dynamic_cast<Renderer *>(Module::getInstance<Module>(Module::MODULE_GRAPHICS));
}

} // dido
