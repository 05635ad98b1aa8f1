/*
 * Tests the XML property list reader and writer, then the file functions built on them. Values are
 * built in memory, written out and compared with exact text or with what reading gives back;
 * hand-written XML covers forms the writer does not produce and input that must be refused. The
 * last test works in a temporary directory and checks that failures leave both the file and the
 * caller's value alone.
 */
#include "services/runtime/Plist.h"
#include "services/runtime/Stores.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

using namespace dido::platform;

namespace
{

// Ends just after the opening plist tag, so a test can append a complete body or one cut short.
const std::string HEADER = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
	"<plist version=\"1.0\">\n";

// EXPECT is used because gtest's ASSERT macros need a function returning void. After a failed
// parse the caller still gets a value, and the test goes on.
PlistValue parsed(const std::string &xml)
{
	PlistValue v;
	std::string error;
	EXPECT_TRUE(plistFromXML(xml, v, &error)) << error << "\n" << xml;
	return v;
}

} // anonymous

TEST(Plist, TheSerializersLayout)
{
	// Keys are given as name, level, items, empty but must come out sorted, which keeps the text
	// the same for equal values.
	PlistValue save = PlistValue::dictionary({
		{"slot_1", PlistValue::dictionary({
			{"name", PlistValue::string("A & <B>")},
			{"level", PlistValue::integer((int64_t) 7)},
			{"items", PlistValue::array({PlistValue::boolean(true), PlistValue::real(0.5)})},
			{"empty", PlistValue::dictionary()},
		})},
	});
	std::string xml;
	ASSERT_TRUE(plistToXML(save, xml));
	EXPECT_EQ(xml, HEADER +
		"<dict>\n"
		"\t<key>slot_1</key>\n"
		"\t<dict>\n"
		"\t\t<key>empty</key>\n"
		"\t\t<dict/>\n"
		"\t\t<key>items</key>\n"
		"\t\t<array>\n"
		"\t\t\t<true/>\n"
		"\t\t\t<real>0.5</real>\n"
		"\t\t</array>\n"
		"\t\t<key>level</key>\n"
		"\t\t<integer>7</integer>\n"
		"\t\t<key>name</key>\n"
		"\t\t<string>A &amp; &lt;B&gt;</string>\n"
		"\t</dict>\n"
		"</dict>\n"
		"</plist>\n");
	EXPECT_EQ(parsed(xml), save);
}

TEST(Plist, EveryKindRoundTrips)
{
	// The integers are the two ends of the accepted range and 5e-324 is the smallest positive
	// double. The NaN entry matches only because PlistValue's comparison treats two NaNs as equal,
	// unlike plain doubles. The byte string needs its length, since it starts with a zero.
	PlistValue v = PlistValue::dictionary({
		{"s", PlistValue::string("Zoë\r\nline\t\"q\" 'a' \xF0\x9F\x8E\xAE")},
		{"i", PlistValue::integer((int64_t) INT64_MIN)},
		{"u", PlistValue::integer((uint64_t) UINT64_MAX)},
		{"r", PlistValue::real(0.1)},
		{"tiny", PlistValue::real(5e-324)},
		{"inf", PlistValue::real(-INFINITY)},
		{"nan", PlistValue::real(NAN)},
		{"f", PlistValue::boolean(false)},
		{"d", PlistValue::date("2020-05-17T08:30:00Z")},
		{"bytes", PlistValue::data(std::string("\0\1\2\xff", 4))},
		{"", PlistValue::array()},
	});
	std::string xml;
	ASSERT_TRUE(plistToXML(v, xml));
	EXPECT_EQ(parsed(xml), v);
}

TEST(Plist, ReadsWhatOtherWritersWrite)
{
	// Data split over lines, comments, CDATA, references, attributes, a BOM.
	PlistValue v = parsed("\xEF\xBB\xBF<?xml version='1.0'?><!-- c --><plist version='1.0'><dict>"
		"<key>data</key><data>\n\tAAH/\n\t</data>"
		"<key>text</key><string>a<!-- x -->b<![CDATA[<raw&>]]>&#x263A;&#65;&quot;&apos;</string>"
		"<key>e</key><string/>"
		"<key>n</key><integer> +12 </integer>"
		"<key>crlf</key><string>a\r\nb\rc</string>"
		"</dict></plist>\n");
	EXPECT_EQ(v.entries["data"], PlistValue::data(std::string("\0\1\xff", 3)));
	// The comment vanishes without splitting the text, and CDATA keeps its '&' literally. The
	// literal is split before A because A would otherwise be read as another hex digit of \xBA.
	EXPECT_EQ(v.entries["text"].text, "ab<raw&>\xE2\x98\xBA" "A\"'");
	EXPECT_EQ(v.entries["e"], PlistValue::string(""));
	EXPECT_EQ(v.entries["n"], PlistValue::integer((int64_t) 12));
	// Raw line ends are normalized to \n, so a \r survives the round trip above only if the writer
	// escapes it.
	EXPECT_EQ(v.entries["crlf"].text, "a\nb\nc");
}

TEST(Plist, RefusesMalformedInput)
{
	// The two long integers lie one past UINT64_MAX and one below INT64_MIN. The hex real is a
	// form strtod would take, but a plist may not hold it.
	const char *cases[] = {
		"",
		"<plist>",
		"<plist version=\"1.0\"></plist>",
		"<dict/>",
		"<plist><dict><string>no key</string></dict></plist>",
		"<plist><dict><key>k</key></dict></plist>",
		"<plist><string>unterminated</plist>",
		"<plist><string>a</string><string>b</string></plist>",
		"<plist><string>a</string></plist>trailing",
		"<plist><integer>12a</integer></plist>",
		"<plist><integer>18446744073709551616</integer></plist>",
		"<plist><integer>-9223372036854775809</integer></plist>",
		"<plist><real>0x1p3</real></plist>",
		"<plist><real></real></plist>",
		"<plist><date>2020-05-17</date></plist>",
		"<plist><data>@@@@</data></plist>",
		"<plist><string>&bogus;</string></plist>",
		"<plist><string>&#0;</string></plist>",
		"<plist><string>&#xD800;</string></plist>",
		"<plist><string>\x01</string></plist>",
		"<plist><string>\xC3</string></plist>",
		"<plist><string>\xC0\xAF</string></plist>",
		"<!DOCTYPE plist [<!ENTITY x \"y\">]><plist><string>&x;</string></plist>",
		"<plist><unknown/></plist>",
	};
	for (const char *xml : cases)
	{
		PlistValue v;
		std::string error;
		EXPECT_FALSE(plistFromXML(xml, v, &error)) << xml;
		EXPECT_FALSE(error.empty()) << xml;
	}
}

TEST(Plist, DepthIsBounded)
{
	// Unlimited recursion would run out of stack at this depth.
	std::string deep;
	for (int i = 0; i < 100000; i++)
		deep += "<array>";
	PlistValue v;
	EXPECT_FALSE(plistFromXML("<plist>" + deep, v));

	// Sixty balanced levels must still be read, so the limit may not drop below what this needs.
	std::string ok = "<plist>";
	for (int i = 0; i < 60; i++)
		ok += "<array>";
	for (int i = 0; i < 60; i++)
		ok += "</array>";
	EXPECT_TRUE(plistFromXML(ok + "</plist>", v));
}

TEST(Plist, TextXMLCannotCarryIsNotSerialized)
{
	// In order: a zero byte, an escape character, a byte that is not UTF-8, and an encoded
	// surrogate. Each is tried as a value and as a key.
	for (const std::string &bad : {std::string("a\0b", 3), std::string("\x1b[0m"), std::string("\xff"), std::string("\xED\xA0\x80")})
	{
		// Starts non-empty to show that a refusal clears the output.
		std::string xml = "x";
		EXPECT_FALSE(plistToXML(PlistValue::dictionary({{"k", PlistValue::string(bad)}}), xml));
		EXPECT_EQ(xml, "");
		EXPECT_FALSE(plistToXML(PlistValue::dictionary({{bad, PlistValue::string("v")}}), xml));
	}
}

// The stand-in clients keep their state in these files: a file that can't be
// used leaves what the caller holds as it was, and a value with no XML form
// leaves the file as it was.
TEST(Plist, Files)
{
	// mkdtemp writes the final name over the X's, so this must be a writable array.
	char dir[] = "/tmp/dido-plist-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	// Only the top directory exists; the first write has to create the two below it.
	const std::string path = std::string(dir) + "/Library/Preferences/state.plist";
	const PlistValue saved = PlistValue::dictionary({{"level", PlistValue::integer((int64_t) 3)}});

	ASSERT_TRUE(writePlistFile(path, saved));
	PlistValue read;
	ASSERT_TRUE(readPlistFile(path, read));
	EXPECT_EQ(read, saved);

	EXPECT_FALSE(writePlistFile(path, PlistValue::dictionary({{"k", PlistValue::string("\xff")}})));
	// Reset first, so the comparison cannot pass on the value read earlier.
	read = PlistValue();
	ASSERT_TRUE(readPlistFile(path, read));
	EXPECT_EQ(read, saved);

	const PlistValue held = PlistValue::string("held");
	ASSERT_TRUE(writeFileAtomically(path, HEADER + "<dict><key>k</key>"));
	// One file exists but stops inside its dict, the other does not exist.
	for (const std::string &unusable : {path, std::string(dir) + "/missing.plist"})
	{
		read = held;
		EXPECT_FALSE(readPlistFile(unusable, read)) << unusable;
		EXPECT_EQ(read, held) << unusable;
	}

	// rmdir removes only empty directories, so the cleanup goes from the file outward.
	unlink(path.c_str());
	rmdir((std::string(dir) + "/Library/Preferences").c_str());
	rmdir((std::string(dir) + "/Library").c_str());
	rmdir(dir);
}
