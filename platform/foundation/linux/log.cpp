#include "foundation/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

void NSLog(const char *format, ...)
{
	static std::mutex m;
	std::lock_guard<std::mutex> lock(m);
	va_list args;
	va_start(args, format);
	vfprintf(stderr, format, args);
	va_end(args);
	fputc('\n', stderr);
	fflush(stderr);
}
