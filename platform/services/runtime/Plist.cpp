/*
 * Converts between a tree of PlistValue and XML property list text. plistToXML walks the tree with
 * write, which calls itself for nested values and escapes text on the way. plistFromXML runs a
 * Reader, which moves a single cursor forward through the text while value calls itself for nested
 * elements. In both directions the first failure ends the work with false, and the caller gets no
 * partial result.
 */
#include "Plist.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dido
{
namespace platform
{

PlistValue PlistValue::string(const std::string &s)
{
	PlistValue v;
	v.kind = KIND_STRING;
	v.text = s;
	return v;
}

// Integers are kept as decimal text, so one kind covers both the signed and the unsigned 64-bit
// range. std::to_string gives one spelling per number, which lets operator== compare the text.
PlistValue PlistValue::integer(int64_t i)
{
	PlistValue v;
	v.kind = KIND_INTEGER;
	v.text = std::to_string(i);
	return v;
}

// Needed for values above the signed range, such as 18446744073709551615.
PlistValue PlistValue::integer(uint64_t i)
{
	PlistValue v;
	v.kind = KIND_INTEGER;
	v.text = std::to_string(i);
	return v;
}

PlistValue PlistValue::real(double d)
{
	PlistValue v;
	v.kind = KIND_REAL;
	v.d = d;
	return v;
}

PlistValue PlistValue::boolean(bool b)
{
	PlistValue v;
	v.kind = KIND_BOOLEAN;
	v.b = b;
	return v;
}

// Keeps the text as given, without checking its form; the reader checks a date before it calls
// this.
PlistValue PlistValue::date(const std::string &iso8601)
{
	PlistValue v;
	v.kind = KIND_DATE;
	v.text = iso8601;
	return v;
}

// Holds the raw bytes; base64 exists only in the XML.
PlistValue PlistValue::data(const std::string &bytes)
{
	PlistValue v;
	v.kind = KIND_DATA;
	v.text = bytes;
	return v;
}

PlistValue PlistValue::array(const Array &items)
{
	PlistValue v;
	v.kind = KIND_ARRAY;
	v.items = items;
	return v;
}

PlistValue PlistValue::dictionary(const Dictionary &entries)
{
	PlistValue v;
	v.kind = KIND_DICTIONARY;
	v.entries = entries;
	return v;
}

bool PlistValue::operator==(const PlistValue &other) const
{
	if (kind != other.kind)
		return false;
	switch (kind)
	{
	case KIND_STRING:
	case KIND_INTEGER:
	case KIND_DATE:
	case KIND_DATA:
		return text == other.text;
	case KIND_REAL:
		// NaN counts as equal to NaN here, so a tree that holds one still equals its copy.
		return d == other.d || (std::isnan(d) && std::isnan(other.d));
	case KIND_BOOLEAN:
		return b == other.b;
	case KIND_ARRAY:
		return items == other.items;
	case KIND_DICTIONARY:
		return entries == other.entries;
	}
	return false;
}

namespace
{

// Bounds the recursion of both write and value, so a deeply nested tree or document fails instead
// of exhausting the stack.
const int MAX_DEPTH = 64;

// Decodes one UTF-8 sequence at s[i]; -1 when it is malformed, overlong or a surrogate.
long decodeUTF8(const std::string &s, size_t &i)
{
	// The index moves past the sequence only on success; on failure it stays at the lead byte.
	unsigned char c = s[i];
	int extra;
	long cp;
	if (c < 0x80) { i++; return c; }
	else if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
	else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
	else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
	else return -1;

	if (i + extra >= s.size())
		return -1;
	for (int k = 1; k <= extra; k++)
	{
		unsigned char d = s[i + k];
		if ((d & 0xC0) != 0x80)
			return -1;
		cp = (cp << 6) | (d & 0x3F);
	}
	// The smallest code point that needs this many extra bytes. C0 AF decodes to 0x2F, below 0x80,
	// and is refused as overlong.
	static const long minimum[] = {0, 0x80, 0x800, 0x10000};
	if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
		return -1;
	i += extra + 1;
	return cp;
}

// The characters an XML 1.0 document may hold.
bool xmlChar(long cp)
{
	return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
		(cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Expects a code point that xmlChar has accepted. 0x20AC takes the three-byte branch and gives E2
// 82 AC.
void appendUTF8(std::string &out, long cp)
{
	if (cp < 0x80)
		out += (char) cp;
	else if (cp < 0x800)
	{
		out += (char) (0xC0 | (cp >> 6));
		out += (char) (0x80 | (cp & 0x3F));
	}
	else if (cp < 0x10000)
	{
		out += (char) (0xE0 | (cp >> 12));
		out += (char) (0x80 | ((cp >> 6) & 0x3F));
		out += (char) (0x80 | (cp & 0x3F));
	}
	else
	{
		out += (char) (0xF0 | (cp >> 18));
		out += (char) (0x80 | ((cp >> 12) & 0x3F));
		out += (char) (0x80 | ((cp >> 6) & 0x3F));
		out += (char) (0x80 | (cp & 0x3F));
	}
}

// Escapes text for XML; false when it is not valid UTF-8 or holds a character XML forbids.
bool escape(const std::string &text, std::string &out)
{
	for (size_t i = 0; i < text.size();)
	{
		size_t start = i;
		long cp = decodeUTF8(text, i);
		// What was escaped so far stays in out; plistToXML clears the whole text when this fails.
		if (cp < 0 || !xmlChar(cp))
			return false;
		switch (cp)
		{
		case '&': out += "&amp;"; break;
		case '<': out += "&lt;"; break;
		// Escaped so that the sequence ]]>, which XML forbids in character data, can't appear.
		case '>': out += "&gt;"; break;
		// A raw CR would be read back as LF: as a reference it survives.
		case '\r': out += "&#13;"; break;
		default: out.append(text, start, i - start); break;
		}
	}
	return true;
}

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes make 24 bits, written as four digits of six bits. A tail of one byte gives two
// digits and two equals signs, a tail of two bytes gives three digits and one: "Man" becomes TWFu,
// "M" becomes TQ==.
std::string base64(const std::string &bytes)
{
	std::string out;
	size_t i = 0;
	// Adding to i avoids size() - 2, which would wrap round for texts shorter than two bytes.
	for (; i + 2 < bytes.size(); i += 3)
	{
		unsigned n = ((unsigned char) bytes[i] << 16) | ((unsigned char) bytes[i + 1] << 8) | (unsigned char) bytes[i + 2];
		out += BASE64[n >> 18];
		out += BASE64[(n >> 12) & 63];
		out += BASE64[(n >> 6) & 63];
		out += BASE64[n & 63];
	}
	if (i < bytes.size())
	{
		unsigned n = (unsigned char) bytes[i] << 16;
		if (i + 1 < bytes.size())
			n |= (unsigned char) bytes[i + 1] << 8;
		out += BASE64[n >> 18];
		out += BASE64[(n >> 12) & 63];
		out += i + 1 < bytes.size() ? BASE64[(n >> 6) & 63] : '=';
		out += '=';
	}
	return out;
}

// Collects six bits per digit and emits a byte once eight are there. TQ== gives 19 and 16, which
// is 0x4D0 in twelve bits: the upper eight are 0x4D, "M", and the last four are dropped. Old bits
// shifted out of the top of n do no harm, since they have been emitted already.
bool unbase64(const std::string &text, std::string &out)
{
	unsigned n = 0;
	int bits = 0, padding = 0;
	for (unsigned char c : text)
	{
		if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
			continue;
		if (c == '=')
		{
			padding++;
			continue;
		}
		// strchr also finds the terminator of the alphabet, so a zero byte has to be excluded by
		// hand.
		const char *p = c != 0 ? strchr(BASE64, c) : nullptr;
		// Once an equals sign has been seen, only whitespace and more equals signs may follow.
		if (p == nullptr || padding > 0)
			return false;
		n = (n << 6) | (unsigned) (p - BASE64);
		bits += 6;
		if (bits >= 8)
		{
			bits -= 8;
			out += (char) ((n >> bits) & 0xFF);
		}
	}
	return padding <= 2;
}

// The three words for NaN and the infinities are ones that the reader's real accepts, so these
// values survive a round trip.
std::string formatReal(double d)
{
	if (std::isnan(d))
		return "nan";
	if (std::isinf(d))
		return d > 0 ? "+infinity" : "-infinity";
	char buf[40];
	// The shortest text that reads back as the same number.
	for (int precision = 1; precision <= 17; precision++)
	{
		// Seventeen significant digits are enough for a double, so the loop ends with an exact
		// text. 0.1 is done at precision 1, and 100 comes out as 1e+02, which the reader also
		// takes.
		snprintf(buf, sizeof(buf), "%.*g", precision, d);
		if (strtod(buf, nullptr) == d)
			break;
	}
	return buf;
}

// Appends one value, indented by depth, to out. A failure deep in the tree is passed up through
// each level and leaves half-written text behind for plistToXML to discard.
bool write(const PlistValue &v, int depth, std::string &out)
{
	if (depth > MAX_DEPTH)
		return false;
	std::string indent(depth, '\t');
	out += indent;
	switch (v.kind)
	{
	case PlistValue::KIND_STRING:
		out += "<string>";
		if (!escape(v.text, out))
			return false;
		out += "</string>\n";
		break;
	case PlistValue::KIND_INTEGER:
		// The factories make this text with std::to_string, so it holds nothing to escape.
		out += "<integer>" + v.text + "</integer>\n";
		break;
	case PlistValue::KIND_REAL:
		out += "<real>" + formatReal(v.d) + "</real>\n";
		break;
	case PlistValue::KIND_BOOLEAN:
		out += v.b ? "<true/>\n" : "<false/>\n";
		break;
	case PlistValue::KIND_DATE:
		out += "<date>";
		if (!escape(v.text, out))
			return false;
		out += "</date>\n";
		break;
	case PlistValue::KIND_DATA:
		out += "<data>" + base64(v.text) + "</data>\n";
		break;
	case PlistValue::KIND_ARRAY:
		// Empty containers become a single self-closing tag, which value reads back through its
		// empty flag.
		if (v.items.empty())
		{
			out += "<array/>\n";
			break;
		}
		out += "<array>\n";
		for (const PlistValue &item : v.items)
		{
			if (!write(item, depth + 1, out))
				return false;
		}
		out += indent + "</array>\n";
		break;
	case PlistValue::KIND_DICTIONARY:
		if (v.entries.empty())
		{
			out += "<dict/>\n";
			break;
		}
		out += "<dict>\n";
		for (const auto &entry : v.entries)
		{
			// The key stands one tab deeper than the dict, in line with its value, which is
			// written at depth + 1.
			out += indent + "\t<key>";
			if (!escape(entry.first, out))
				return false;
			out += "</key>\n";
			if (!write(entry.second, depth + 1, out))
				return false;
		}
		out += indent + "</dict>\n";
		break;
	}
	return true;
}

// A small XML reader for exactly what property lists use: elements,
// attributes (skipped), text with the predefined entities and character
// references, CDATA, comments, processing instructions and a DOCTYPE without
// an internal subset (so no entity of the document's own is ever expanded).
class Reader
{
public:
	// Keeps a reference, not a copy, so the text has to outlive the reader.
	explicit Reader(const std::string &xml) : s(xml) {}

	bool document(PlistValue &out)
	{
		// Skips a UTF-8 byte order mark, which would otherwise stand where the first tag is
		// expected.
		if (s.compare(0, 3, "\xEF\xBB\xBF") == 0)
			pos = 3;
		// A DOCTYPE is accepted in this call alone, before the root element; the later calls pass
		// false.
		if (!misc(true))
			return false;
		std::string name;
		bool empty;
		if (!startTag(name, empty))
			return false;
		if (name != "plist")
			return fail("the root element is not plist");
		if (empty)
			return fail("an empty plist");
		if (!misc(false))
			return false;
		// Reads exactly one value; a second one fails at the end tag expected next.
		if (!value(out, 1))
			return false;
		if (!misc(false) || !endTag("plist"))
			return false;
		if (!misc(false))
			return false;
		if (pos != s.size())
			return fail("text after the plist");
		return true;
	}

	std::string error;

private:
	bool fail(const std::string &why)
	{
		// Keeps the first reason and its byte position, so callers that fail in turn don't
		// overwrite it. The constant false lets a caller return the call directly.
		if (error.empty())
			error = why + " at byte " + std::to_string(pos);
		return false;
	}

	// The cursor may stand at the end of the text, where this is simply false, but not beyond it,
	// where compare throws.
	bool at(const char *text) const { return s.compare(pos, strlen(text), text) == 0; }

	void skipSpace()
	{
		while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r'))
			pos++;
	}

	bool skipPast(const char *terminator)
	{
		size_t end = s.find(terminator, pos);
		if (end == std::string::npos)
			return fail(std::string("no ") + terminator);
		pos = end + strlen(terminator);
		return true;
	}

	// Whitespace, comments and processing instructions; before the root also the DOCTYPE.
	bool misc(bool prolog)
	{
		for (;;)
		{
			skipSpace();
			if (at("<!--"))
			{
				if (!skipPast("-->"))
					return false;
			}
			else if (at("<?"))
			{
				if (!skipPast("?>"))
					return false;
			}
			else if (prolog && at("<!DOCTYPE"))
			{
				size_t end = s.find('>', pos);
				if (end == std::string::npos)
					return fail("no end of the DOCTYPE");
				// Without a bracket find gives npos, which is not below end, so only a bracket
				// before the closing > is refused.
				if (s.find('[', pos) < end)
					return fail("a DOCTYPE with an internal subset");
				pos = end + 1;
			}
			else
				return true;
		}
	}

	// Leaves the cursor just after the tag. When empty is set there is no end tag, and the caller
	// must not look for one.
	bool startTag(std::string &name, bool &empty)
	{
		if (pos >= s.size() || s[pos] != '<')
			return fail("an element expected");
		pos++;
		size_t start = pos;
		while (pos < s.size() && (isalnum((unsigned char) s[pos]) || s[pos] == '_' || s[pos] == '-' || s[pos] == ':' || s[pos] == '.'))
			pos++;
		name = s.substr(start, pos - start);
		if (name.empty())
			return fail("an element name expected");
		for (;;)
		{
			skipSpace();
			if (at("/>"))
			{
				pos += 2;
				empty = true;
				return true;
			}
			if (at(">"))
			{
				pos++;
				empty = false;
				return true;
			}
			// An attribute: name = "value" or 'value'.
			size_t nameStart = pos;
			while (pos < s.size() && s[pos] != '=' && s[pos] != '>' && s[pos] != '/' && s[pos] != ' ' && s[pos] != '\t' && s[pos] != '\n' && s[pos] != '\r')
				pos++;
			// A stray slash, an equals sign or the end of the text stops the scan at once; failing
			// here keeps the loop from standing still.
			if (pos == nameStart)
				return fail("a malformed attribute");
			skipSpace();
			if (pos >= s.size() || s[pos] != '=')
				return fail("an attribute without a value");
			pos++;
			skipSpace();
			if (pos >= s.size() || (s[pos] != '"' && s[pos] != '\''))
				return fail("an unquoted attribute");
			char quote = s[pos++];
			// Looks for the same quote that opened the value, so the other quote and > may occur
			// inside it.
			size_t end = s.find(quote, pos);
			if (end == std::string::npos)
				return fail("an unterminated attribute");
			pos = end + 1;
		}
	}

	bool endTag(const std::string &name)
	{
		std::string expected = "</" + name;
		if (!at(expected.c_str()))
			return fail("</" + name + "> expected");
		pos += expected.size();
		skipSpace();
		// After the name only whitespace may come before >, so </strings> does not close a string
		// element.
		if (pos >= s.size() || s[pos] != '>')
			return fail("a malformed end tag");
		pos++;
		return true;
	}

	// Character data up to the element's end tag (comments and CDATA allowed within).
	bool text(const std::string &element, std::string &out)
	{
		for (;;)
		{
			if (pos >= s.size())
				return fail("unterminated " + element);
			char c = s[pos];
			if (c == '<')
			{
				if (at("<!--"))
				{
					if (!skipPast("-->"))
						return false;
					continue;
				}
				if (at("<![CDATA["))
				{
					// Skips the nine characters of the opening mark. The content goes through
					// checked but not through reference, so an ampersand in CDATA stays as it is.
					pos += 9;
					size_t end = s.find("]]>", pos);
					if (end == std::string::npos)
						return fail("unterminated CDATA");
					if (!checked(s.substr(pos, end - pos), out))
						return false;
					pos = end + 3;
					continue;
				}
				// Anything else that starts with < has to be this element's end tag, so child
				// elements inside text are refused.
				return endTag(element);
			}
			if (c == '&')
			{
				if (!reference(out))
					return false;
				continue;
			}
			// Cutting at < or & can't split a character, since UTF-8 uses no ASCII bytes inside
			// longer sequences.
			size_t end = s.find_first_of("<&", pos);
			if (end == std::string::npos)
				end = s.size();
			if (!checked(s.substr(pos, end - pos), out))
				return false;
			pos = end;
		}
	}

	// Raw text: valid UTF-8 of allowed characters, line ends read as XML reads them.
	bool checked(const std::string &raw, std::string &out)
	{
		for (size_t i = 0; i < raw.size();)
		{
			size_t start = i;
			long cp = decodeUTF8(raw, i);
			if (cp < 0)
				return fail("text that is not UTF-8");
			if (!xmlChar(cp))
				return fail("a character XML does not allow");
			if (cp == '\r')
			{
				// CR LF and a lone CR both become one LF. A CR written as a reference does not
				// pass through here, which is why escape writes it that way.
				out += '\n';
				if (i < raw.size() && raw[i] == '\n')
					i++;
			}
			else
				out.append(raw, start, i - start);
		}
		return true;
	}

	bool reference(std::string &out)
	{
		size_t end = s.find(';', pos);
		// Limits the distance to the semicolon, so a bare ampersand doesn't take a far-off one as
		// its end.
		if (end == std::string::npos || end - pos > 12)
			return fail("a malformed reference");
		std::string name = s.substr(pos + 1, end - pos - 1);
		pos = end + 1;
		if (name == "amp") out += '&';
		else if (name == "lt") out += '<';
		else if (name == "gt") out += '>';
		else if (name == "quot") out += '"';
		else if (name == "apos") out += '\'';
		else if (name.size() > 1 && name[0] == '#')
		{
			// For &#x20AC; the name is #x20AC, so the digits start at index 2 and are read in base
			// 16; a decimal reference starts at index 1.
			bool hex = name[1] == 'x';
			std::string digits = name.substr(hex ? 2 : 1);
			if (digits.empty() || digits.size() > 8)
				return fail("a malformed character reference");
			for (char c : digits)
			{
				// Tested before strtol, which would also accept a sign, leading spaces or a second
				// 0x.
				if (hex ? !isxdigit((unsigned char) c) : !isdigit((unsigned char) c))
					return fail("a malformed character reference");
			}
			long cp = strtol(digits.c_str(), nullptr, hex ? 16 : 10);
			// A reference can't bring in a character that raw text may not hold: &#0; fails.
			if (!xmlChar(cp))
				return fail("a character reference XML does not allow");
			appendUTF8(out, cp);
		}
		else
			return fail("an unknown entity");
		return true;
	}

	// Reads one element with its content into out, from the start tag to past the end tag.
	// Containers call it again one level deeper; the other kinds collect their text first and then
	// convert it.
	bool value(PlistValue &out, int depth)
	{
		if (depth > MAX_DEPTH)
			return fail("nested too deep");
		std::string name;
		bool empty;
		if (!startTag(name, empty))
			return false;

		if (name == "true" || name == "false")
		{
			out = PlistValue::boolean(name == "true");
			// Accepts both <true/> and <true></true>, but no text between the tags.
			return empty || (misc(false) && endTag(name));
		}
		if (name == "dict")
		{
			out = PlistValue::dictionary();
			if (empty)
				return true;
			for (;;)
			{
				if (!misc(false))
					return false;
				if (at("</"))
					return endTag("dict");
				std::string keyName;
				bool keyEmpty;
				if (!startTag(keyName, keyEmpty))
					return false;
				if (keyName != "key")
					return fail("a key expected in a dict");
				std::string key;
				// A self-closed key is taken as the empty string.
				if (!keyEmpty && !text("key", key))
					return false;
				if (!misc(false))
					return false;
				PlistValue v;
				// A key without a value fails here: the dict's end tag has no element name after
				// its <.
				if (!value(v, depth + 1))
					return false;
				// When a key occurs twice, the later value replaces the earlier one.
				out.entries[key] = std::move(v);
			}
		}
		if (name == "array")
		{
			out = PlistValue::array();
			if (empty)
				return true;
			for (;;)
			{
				if (!misc(false))
					return false;
				if (at("</"))
					return endTag("array");
				PlistValue v;
				if (!value(v, depth + 1))
					return false;
				out.items.push_back(std::move(v));
			}
		}

		std::string content;
		// A self-closed element leaves content empty: that is a valid string or data, but integer,
		// real and date refuse it.
		if (!empty && !text(name, content))
			return false;

		if (name == "string")
			out = PlistValue::string(content);
		else if (name == "integer")
			return integer(content, out);
		else if (name == "real")
			return real(content, out);
		else if (name == "date")
			return date(content, out);
		else if (name == "data")
		{
			std::string bytes;
			if (!unbase64(content, bytes))
				return fail("malformed base64 data");
			out = PlistValue::data(bytes);
		}
		else
			return fail("an unknown element " + name);
		return true;
	}

	static std::string trimmed(const std::string &t)
	{
		size_t a = t.find_first_not_of(" \t\n\r");
		if (a == std::string::npos)
			return "";
		size_t b = t.find_last_not_of(" \t\n\r");
		return t.substr(a, b - a + 1);
	}

	// Accepts -2^63 up to 2^64 - 1, and stores the number in its plain form: " +007 " becomes 7.
	bool integer(const std::string &content, PlistValue &out)
	{
		std::string t = trimmed(content);
		bool negative = !t.empty() && t[0] == '-';
		size_t start = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
		if (start >= t.size())
			return fail("an empty integer");
		// The digits are checked first because strtoll and strtoull stop at the first bad
		// character without reporting it.
		for (size_t i = start; i < t.size(); i++)
		{
			if (!isdigit((unsigned char) t[i]))
				return fail("a malformed integer");
		}
		// The conversions set errno on a range error but don't clear it on success, so an old
		// ERANGE would be taken for a failure.
		errno = 0;
		// Negative numbers need the signed parser; strtoull would accept the minus sign and wrap
		// the value round.
		if (negative)
		{
			long long v = strtoll(t.c_str(), nullptr, 10);
			if (errno == ERANGE)
				return fail("an integer out of range");
			out = PlistValue::integer((int64_t) v);
		}
		else
		{
			unsigned long long v = strtoull(t.c_str() + start, nullptr, 10);
			if (errno == ERANGE)
				return fail("an integer out of range");
			out = PlistValue::integer((uint64_t) v);
		}
		return true;
	}

	bool real(const std::string &content, PlistValue &out)
	{
		std::string t = trimmed(content);
		std::string lower;
		for (char c : t)
			lower += (char) tolower((unsigned char) c);
		if (lower == "nan")
			out = PlistValue::real(NAN);
		else if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity")
			out = PlistValue::real(INFINITY);
		else if (lower == "-inf" || lower == "-infinity")
			out = PlistValue::real(-INFINITY);
		else
		{
			// Plain decimal notation only: no hex floats, no words.
			for (char c : lower)
			{
				if (!isdigit((unsigned char) c) && c != '.' && c != 'e' && c != '+' && c != '-')
					return fail("a malformed real");
			}
			char *end = nullptr;
			double d = strtod(t.c_str(), &end);
			// The characters can be right and the number still wrong: for 1-2 strtod stops after
			// the 1, so end falls short of the text's end.
			if (t.empty() || end != t.c_str() + t.size())
				return fail("a malformed real");
			out = PlistValue::real(d);
		}
		return true;
	}

	bool date(const std::string &content, PlistValue &out)
	{
		std::string t = trimmed(content);
		// YYYY-MM-DDTHH:MM:SSZ
		static const char pattern[] = "dddd-dd-ddTdd:dd:ddZ";
		// The length is compared first, so the loop below stays within the pattern's 20
		// characters.
		if (t.size() != sizeof(pattern) - 1)
			return fail("a malformed date");
		for (size_t i = 0; i < t.size(); i++)
		{
			// A d in the pattern stands for one digit, and the other characters for themselves;
			// this checks the form, not the calendar.
			if (pattern[i] == 'd' ? !isdigit((unsigned char) t[i]) : t[i] != pattern[i])
				return fail("a malformed date");
		}
		out = PlistValue::date(t);
		return true;
	}

	const std::string &s;
	// The next byte to read. The methods share it and go on from where the last one stopped, so
	// the order of their calls has to follow the document.
	size_t pos = 0;
};

} // anonymous

bool plistToXML(const PlistValue &value, std::string &out)
{
	out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
		"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
		"<plist version=\"1.0\">\n";
	if (!write(value, 0, out))
	{
		// Drops the header and whatever write had appended, so a false return comes with an empty
		// text.
		out.clear();
		return false;
	}
	out += "</plist>\n";
	return true;
}

bool plistFromXML(const std::string &xml, PlistValue &out, std::string *error)
{
	Reader reader(xml);
	// Reads into a local value, so out keeps its old content when the document is refused; error
	// may be null if the reason isn't wanted.
	PlistValue v;
	if (!reader.document(v))
	{
		if (error != nullptr)
			*error = reader.error;
		return false;
	}
	out = std::move(v);
	return true;
}

} // platform
} // dido
