#pragma once

#include "Object.h"

#include <cstddef>

namespace dido
{

// A double-buffered producer: something fills the back buffer, the consumer
// swaps and reads the front one.
class Stream : public Object
{
public:
	virtual ~Stream() {}

	virtual void fillBackBuffer() {}
	virtual const void *getFrontBuffer() const = 0;
	virtual size_t getSize() const = 0;
	// True when a new front buffer is in place.
	virtual bool swapBuffers() = 0;
};

} // dido
