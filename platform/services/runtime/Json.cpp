/*
 * Turns arbitrary bytes into one quoted JSON string: well-formed UTF-8 is copied, and a byte that
 * starts no valid sequence becomes an escaped U+FFFD.
 */
#include "Json.h"

#include <cstdio>

namespace dido
{
namespace platform
{

namespace
{

// The length of the well-formed UTF-8 sequence at i (overlong forms,
// surrogates and code points past U+10FFFF are not), or 0.
size_t sequenceLength(const std::string &s, size_t i)
{
	unsigned char c = (unsigned char) s[i];
	size_t n;
	unsigned int cp;
	if (c >= 0xC2 && c <= 0xDF)
		n = 2, cp = c & 0x1F;
	else if (c >= 0xE0 && c <= 0xEF)
		n = 3, cp = c & 0x0F;
	else if (c >= 0xF0 && c <= 0xF4)
		n = 4, cp = c & 0x07;
	else
		return 0;
	if (i + n > s.size())
		return 0;
	for (size_t k = 1; k < n; k++)
	{
		unsigned char cc = (unsigned char) s[i + k];
		if ((cc & 0xC0) != 0x80)
			return 0;
		// Six bits per continuation byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
		cp = (cp << 6) | (cc & 0x3F);
	}
	// Two-byte overlong forms are already out, since lead bytes start at C2.
	if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
		return 0;
	return n;
}

} // anonymous

std::string jsonString(const std::string &text)
{
	std::string out;
	out.reserve(text.size() + 2);
	out += '"';
	for (size_t i = 0; i < text.size();)
	{
		unsigned char c = (unsigned char) text[i];
		if (c < 0x80)
		{
			if (c == '"' || c == '\\')
			{
				out += '\\';
				out += (char) c;
			}
			else if (c == '\n')
				out += "\\n";
			else if (c == '\r')
				out += "\\r";
			else if (c == '\t')
				out += "\\t";
			else if (c < 0x20 || c == 0x7F)
			{
				char escaped[8];
				snprintf(escaped, sizeof(escaped), "\\u%04x", c);
				out += escaped;
			}
			else
				out += (char) c;
			i++;
			continue;
		}
		size_t n = sequenceLength(text, i);
		if (n == 0)
		{
			out += "\\ufffd";
			// Skips one byte, not the presumed sequence, so good text after it survives: E2 82 41
			// gives two replacements and then A.
			i++;
			continue;
		}
		out.append(text, i, n);
		i += n;
	}
	out += '"';
	return out;
}

} // platform
} // dido
