/*
 * Defines the pure virtual destructor, which derived destructors still call.
 */
#include "Object.h"

namespace dido
{

Object::~Object() {}

} // dido
