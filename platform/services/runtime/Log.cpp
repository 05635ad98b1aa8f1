/*
 * Formats printf-style messages of whatever length and hands the finished text to NSLog, with or
 * without the time and signature prefix.
 */
#include "Log.h"
#include "Url.h"
#include "foundation/log.h"

#include <cstdarg>
#include <cstdio>
#include <sys/time.h>
#include <vector>

namespace dido
{
namespace platform
{

namespace
{

std::string vformat(const char *format, va_list args)
{
	va_list copy;
	// A va_list can be walked once, so the first try uses a copy and leaves args for the second.
	va_copy(copy, args);
	char small[512];
	int n = vsnprintf(small, sizeof(small), format, copy);
	va_end(copy);
	if (n < 0)
		return "";
	// n excludes the terminator: 511 characters still fit, 512 go to the heap buffer.
	if ((size_t) n < sizeof(small))
		return std::string(small, n);

	std::vector<char> big((size_t) n + 1);
	vsnprintf(big.data(), big.size(), format, args);
	return std::string(big.data(), n);
}

} // anonymous

double absoluteTime()
{
	struct timeval tv;
	gettimeofday(&tv, nullptr);
	// Moves the Unix time from 1970 to 2001: 11323 days of 86400 seconds.
	return (double) tv.tv_sec + tv.tv_usec / 1e6 - 978307200.0;
}

void zlog(const char *signature, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	std::string message = vformat(format, args);
	va_end(args);
	NSLog("(%f) %s - %s", absoluteTime(), signature, message.c_str());
}

void zlogPlain(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	std::string message = vformat(format, args);
	va_end(args);
	// Passed as an argument, so a percent sign in the message is not read as a format.
	NSLog("%s", message.c_str());
}

std::string redactURL(const std::string &url)
{
	Url u = Url::parse(url);
	std::string out = u.scheme.empty() ? "" : u.scheme + ":";
	if (u.hasAuthority)
		out += "//" + u.host;
	out += u.path;
	return out;
}

} // platform
} // dido
