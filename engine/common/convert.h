#pragma once

// Number conversions shared by the bindings and the back ends.

#include <climits>

namespace dido
{

// Truncated toward zero; out-of-range values clamp and NaN is 0, so no cast is
// undefined.
inline int toIntSaturated(double v)
{
	if (v != v)
		return 0;
	if (v >= (double) INT_MAX)
		return INT_MAX;
	if (v <= (double) INT_MIN)
		return INT_MIN;
	return (int) v;
}

} // dido
