#include "Exception.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace dido
{

Exception::Exception(const char *format, ...)
{
	va_list args;
	va_start(args, format);

	size_t size = 256;
	while (true)
	{
		std::vector<char> buffer(size, '\0');
		// A va_list is consumed by each attempt, so every attempt formats from its own copy.
		va_list attempt;
		va_copy(attempt, args);
		int n = vsnprintf(buffer.data(), size, format, attempt);
		va_end(attempt);

		if (n == -1 || (size_t) n == size || (size_t) n == size - 1)
			size *= 2;
		else if ((size_t) n > size)
			size = (size_t) n + 2;
		else
		{
			message = buffer.data();
			break;
		}
	}

	va_end(args);
}

} // dido
