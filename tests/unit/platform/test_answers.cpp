/*
 * Exercises the reader that turns a small Lua text into an Answer tree, and the URL helpers that
 * shorten a URL for logs and decode percent escapes. Accepted text is checked through lookups on
 * the tree, refused text by a false result together with a non-empty error.
 */
#include "services/runtime/Answers.h"
#include "services/runtime/Url.h"
#include "services/runtime/Log.h"

#include <gtest/gtest.h>

using namespace dido::platform;

TEST(Answers, DataBecomesATree)
{
	Answer a;
	std::string error;
	ASSERT_TRUE(parseAnswers(
		"-- a comment\n"
		"local delay = 20\n"
		"return { locale = 'de_DE', ok = true, n = delay * 2,\n"
		"  events = { {at_ms = 5, url = 'https://x.test/'}, {at_ms = 6} },\n"
		"  [1] = 'first', [false] = 'ignored' }", a, error)) << error;
	EXPECT_EQ(a["locale"].str(), "de_DE");
	EXPECT_TRUE(a["ok"].flag());
	EXPECT_EQ(a["n"].num(), 40);
	ASSERT_EQ(a["events"].items.size(), 2u);
	EXPECT_EQ(a["events"][0]["url"].str(), "https://x.test/");
	EXPECT_EQ(a["events"][1]["at_ms"].num(), 6);
	// Lua's key 1 is item 0 here, so list positions shift down by one.
	EXPECT_EQ(a[0].str(), "first");
	// A lookup that finds nothing gives a nil answer that can itself be indexed, so chains need no
	// check at each step.
	EXPECT_TRUE(a["missing"]["deeper"].isNil());
	EXPECT_EQ(a["locale"].num(7), 7) << "a value of another kind gives the fallback";

	// Empty text counts as an empty table, whereas a returned 42 is refused below.
	ASSERT_TRUE(parseAnswers("", a, error));
	EXPECT_EQ(a.kind, Answer::KIND_TABLE);
}

// The file is data: nothing in it reaches a library, loops for ever or eats memory.
TEST(Answers, RefusesWhatIsNotPlainData)
{
	// The endless loop and the growing table end only if the reader sets limits. Doubling one byte
	// 40 times would need 2^40 bytes.
	const char *cases[] = {
		"\x1bLJ\x02",                                     // bytecode
		"return os.exit(3)",                              // no libraries
		"return require('ffi')",
		"return io.open('/etc/passwd')",
		"return string.rep('x', 100)",
		"return ('x'):rep(100)",                          // no string methods either
		"return getfenv(0)",
		"while true do end",
		"local t = {} for i = 1, 1e9 do t[i] = i end return t",
		"local s = 'x' for i = 1, 40 do s = s .. s end return {s = s}",
		"return 42",
		"return {",
		"error('no')",
		"local t = {} t.a = t t.b = t return t",           // a table that holds itself twice
	};
	for (const char *text : cases)
	{
		Answer a;
		std::string error;
		EXPECT_FALSE(parseAnswers(text, a, error)) << text;
		EXPECT_FALSE(error.empty()) << text;
	}
}

TEST(Urls, LogsNeverCarryQueriesOrPasswords)
{
	// The cut comes at the first '?' even in text that is no URL. The scheme is lower-cased, the
	// host keeps its case and path escapes stay encoded.
	struct Case
	{
		const char *url, *logged;
	} cases[] = {
		{"https://game.test/invite/42?token=abc#x", "https://game.test/invite/42"},
		{"https://user:pw@game.test:8443/a?b", "https://game.test:8443/a"},
		{"HTTPS://Game.test", "https://Game.test"},
		{"mygame://dl?link=https%3A%2F%2Fx", "mygame://dl"},
		{"file:///tmp/a%20b.txt", "file:///tmp/a%20b.txt"},
		{"/relative/path?q=1", "/relative/path"},
		{"not a url ? at all", "not a url "},
		{"", ""},
	};
	for (const Case &c : cases)
		EXPECT_EQ(redactURL(c.url), c.logged) << c.url;

	// An escape without two hex digits is copied as it stands.
	EXPECT_EQ(percentDecode("/a%20b%2"), "/a b%2");
	EXPECT_EQ(percentDecode("%zz%41"), "%zzA");
}
