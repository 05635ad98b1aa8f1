/*
 * Maps body kinds to their Lua names and back through one static StringMap.
 */
#include "Body.h"

namespace dido
{
namespace physics
{

StringMap<Body::Type, Body::BODY_MAX_ENUM>::Entry Body::typeEntries[] =
{
	{ "static", BODY_STATIC },
	{ "dynamic", BODY_DYNAMIC },
	{ "kinematic", BODY_KINEMATIC },
};

// Defined after typeEntries, which it is built from. BODY_INVALID has no entry and so no name.
StringMap<Body::Type, Body::BODY_MAX_ENUM> Body::types(Body::typeEntries, sizeof(Body::typeEntries) / sizeof(Body::typeEntries[0]));

bool Body::getConstant(const char *in, Type &out)
{
	return types.find(in, out);
}

bool Body::getConstant(Type in, const char *&out)
{
	return types.find(in, out);
}

} // physics
} // dido
