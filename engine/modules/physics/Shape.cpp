/*
 * Translates between shape kinds and their names, both ways, through one static table that has no
 * row for SHAPE_INVALID.
 */
#include "Shape.h"

namespace dido
{
namespace physics
{

StringMap<Shape::Type, Shape::SHAPE_MAX_ENUM>::Entry Shape::typeEntries[] =
{
	{ "circle", SHAPE_CIRCLE },
	{ "polygon", SHAPE_POLYGON },
	{ "edge", SHAPE_EDGE },
	{ "chain", SHAPE_CHAIN },
};

// The count follows the array, so added rows are picked up.
StringMap<Shape::Type, Shape::SHAPE_MAX_ENUM> Shape::types(Shape::typeEntries, sizeof(Shape::typeEntries) / sizeof(Shape::typeEntries[0]));

bool Shape::getConstant(const char *in, Type &out)
{
	return types.find(in, out);
}

bool Shape::getConstant(Type in, const char *&out)
{
	return types.find(in, out);
}

} // physics
} // dido
