/*
 * Wraps utfcpp's checked decoding and encoding, turning its exceptions into the engine's
 * Exception. Both text decoders step through nextUTF8, so malformed input fails the same way in
 * each.
 */
#include "unicode.h"
#include "common/Exception.h"

#include <utf8cpp/utf8.h>

#include <iterator>

namespace dido
{
namespace font
{

uint32_t nextUTF8(std::string::const_iterator &it, std::string::const_iterator end)
{
	try
	{
		return utf8::next(it, end);
	}
	catch (const utf8::exception &e)
	{
		throw Exception("UTF-8 decoding error: %s", e.what());
	}
}

uint32_t decodeFirstUTF8(const std::string &text)
{
	// An empty text throws, since there is no code point to read.
	auto it = text.cbegin();
	return nextUTF8(it, text.cend());
}

std::vector<uint32_t> decodeUTF8(const std::string &text)
{
	std::vector<uint32_t> codepoints;
	for (auto it = text.cbegin(); it != text.cend();)
		codepoints.push_back(nextUTF8(it, text.cend()));
	return codepoints;
}

std::string encodeUTF8(uint32_t codepoint)
{
	std::string out;
	try
	{
		// 0xE9 becomes the bytes C3 A9; a surrogate such as 0xD800 throws.
		utf8::append(codepoint, std::back_inserter(out));
	}
	catch (const utf8::exception &e)
	{
		throw Exception("UTF-8 decoding error: %s", e.what());
	}
	return out;
}

} // font
} // dido
