/*
 * Maps joint kinds to their Lua names and back, in the same way as Body.
 */
#include "Joint.h"

namespace dido
{
namespace physics
{

StringMap<Joint::Type, Joint::JOINT_MAX_ENUM>::Entry Joint::typeEntries[] =
{
	{ "distance", JOINT_DISTANCE },
	{ "revolute", JOINT_REVOLUTE },
	{ "prismatic", JOINT_PRISMATIC },
	{ "mouse", JOINT_MOUSE },
	{ "pulley", JOINT_PULLEY },
	{ "gear", JOINT_GEAR },
	{ "friction", JOINT_FRICTION },
	{ "weld", JOINT_WELD },
	{ "wheel", JOINT_WHEEL },
	{ "rope", JOINT_ROPE },
	{ "motor", JOINT_MOTOR },
};

// The division gives the number of entries, 11, so a new row is counted without further change.
// JOINT_INVALID is left out of the table and has no name.
StringMap<Joint::Type, Joint::JOINT_MAX_ENUM> Joint::types(Joint::typeEntries, sizeof(Joint::typeEntries) / sizeof(Joint::typeEntries[0]));

bool Joint::getConstant(const char *in, Type &out)
{
	return types.find(in, out);
}

bool Joint::getConstant(Type in, const char *&out)
{
	return types.find(in, out);
}

} // physics
} // dido
