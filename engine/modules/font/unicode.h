#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dido
{
namespace font
{

// Checked UTF-8 over utfcpp; every failure throws the engine's
// "UTF-8 decoding error: %s" with the library's own text.

// The code point at it, moving it past the sequence.
uint32_t nextUTF8(std::string::const_iterator &it, std::string::const_iterator end);
// The first code point of text.
uint32_t decodeFirstUTF8(const std::string &text);
// Every code point of text, in order.
std::vector<uint32_t> decodeUTF8(const std::string &text);
std::string encodeUTF8(uint32_t codepoint);

} // font
} // dido
