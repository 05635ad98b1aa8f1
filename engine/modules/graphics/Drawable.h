#pragma once

#include "common/Object.h"

namespace dido
{
namespace graphics
{

// Anything dido.graphics.draw accepts: position, angle, scale, origin, shear.
class Drawable : public Object
{
public:
	virtual ~Drawable() {}
	virtual void draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) = 0;
};

} // graphics
} // dido
