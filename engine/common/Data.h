#pragma once

#include "Object.h"

#include <cstddef>

namespace dido
{

// A block of bytes a script can read through the Data methods.
class Data : public Object
{
public:
	virtual ~Data() {}
	virtual void *getData() const = 0;
	virtual size_t getSize() const = 0;
};

} // dido
