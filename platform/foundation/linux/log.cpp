#include "foundation/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// One line per call: texts from outside (URLs, links, server messages) may
// hold line breaks or terminal controls, which would forge lines of their own.
std::string oneLine(const char *text, size_t n)
{
	std::string out;
	out.reserve(n);
	for (size_t i = 0; i < n; i++)
	{
		unsigned char c = (unsigned char) text[i];
		if (c == '\n')
			out += "\\n";
		else if (c == '\r')
			out += "\\r";
		else if ((c < 0x20 && c != '\t') || c == 0x7F)
		{
			char escaped[8];
			snprintf(escaped, sizeof(escaped), "\\x%02X", c);
			out += escaped;
		}
		else
			out += (char) c;
	}
	return out;
}

} // anonymous

void NSLog(const char *format, ...)
{
	va_list args, copy;
	va_start(args, format);
	va_copy(copy, args);
	char small[1024];
	int n = vsnprintf(small, sizeof(small), format, copy);
	va_end(copy);
	std::string line;
	if (n >= 0 && (size_t) n < sizeof(small))
		line = oneLine(small, (size_t) n);
	else if (n >= 0)
	{
		std::vector<char> big((size_t) n + 1);
		vsnprintf(big.data(), big.size(), format, args);
		line = oneLine(big.data(), (size_t) n);
	}
	va_end(args);

	static std::mutex m;
	std::lock_guard<std::mutex> lock(m);
	fputs(line.c_str(), stderr);
	fputc('\n', stderr);
	fflush(stderr);
}
