/*
 * Compares the quoted JSON text made from awkward byte strings with the exact expected output,
 * covering escapes, valid UTF-8 and broken sequences.
 */
#include "services/runtime/Json.h"

#include <gtest/gtest.h>

using namespace dido::platform;

// Whatever bytes a script logs, the line stays one line of valid JSON.
TEST(Json, EveryTextBecomesOneValidString)
{
	// Broken UTF-8 costs one U+FFFD escape per bad byte, not per sequence: E2 82 before 'z' gives
	// two and the 'z' survives. Texts are std::string because a zero byte would end a C string;
	// the control-byte case appends one separately.
	struct Case
	{
		const char *name;
		std::string text;
		std::string json;
	} cases[] = {
		{"plain", "level_up", "\"level_up\""},
		{"quotes and backslashes", "a\"b\\c", "\"a\\\"b\\\\c\""},
		{"line ends and tabs", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
		{"other control bytes and DEL", std::string("\x01\x1f\x7f", 3) + std::string(1, '\0'), "\"\\u0001\\u001f\\u007f\\u0000\""},
		{"UTF-8 of every length", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE\""},
		{"a stray continuation byte", "a\x80z", "\"a\\ufffdz\""},
		{"a sequence cut short, then ASCII", "\xE2\x82z", "\"\\ufffd\\ufffdz\""},
		{"a sequence cut by the end", "\xF0\x9F\x8E", "\"\\ufffd\\ufffd\\ufffd\""},
		{"an overlong slash", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
		{"an overlong three-byte form", "\xE0\x80\xAF", "\"\\ufffd\\ufffd\\ufffd\""},
		{"a surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
		{"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
		{"Latin-1 bytes", "K\xF6ln", "\"K\\ufffdln\""},
	};
	for (const Case &c : cases)
		EXPECT_EQ(jsonString(c.text), c.json) << c.name;
}
