#include "Physics.h"
#include "box2d/Physics.h"
#include "common/Exception.h"

#include <string>

namespace dido
{
namespace physics
{

namespace
{

struct Backend
{
	const char *name;
	Module *(*create)();
};

Module *createBox2D()
{
	return new box2d::Physics();
}

const Backend backends[] = {
	{ "box2d", createBox2D },
};

} // anonymous

Module *createPhysics()
{
	std::string reasons;
	for (const Backend &b : backends)
	{
		try
		{
			return b.create();
		}
		catch (const std::exception &e)
		{
			reasons += std::string(b.name) + ": " + e.what() + "\n";
		}
	}
	throw Exception("Could not start a physics back end:\n%s", reasons.c_str());
}

} // physics
} // dido
