#pragma once

// Property lists: the value tree of user defaults and the cloud store, and its
// XML form as the device's serializer writes it. Binary property lists are not
// read: every store here is one of ours and written as XML.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dido
{
namespace platform
{

class PlistValue
{
public:
	enum Kind
	{
		KIND_STRING,
		KIND_INTEGER,
		KIND_REAL,
		KIND_BOOLEAN,
		KIND_DATE,
		KIND_DATA,
		KIND_ARRAY,
		KIND_DICTIONARY
	};

	typedef std::map<std::string, PlistValue> Dictionary;
	typedef std::vector<PlistValue> Array;

	PlistValue() : kind(KIND_DICTIONARY) {}
	static PlistValue string(const std::string &s);
	static PlistValue integer(int64_t i);
	static PlistValue integer(uint64_t i);
	static PlistValue real(double d);
	static PlistValue boolean(bool b);
	static PlistValue date(const std::string &iso8601); // "YYYY-MM-DDTHH:MM:SSZ"
	static PlistValue data(const std::string &bytes);
	static PlistValue array(const Array &items = Array());
	static PlistValue dictionary(const Dictionary &entries = Dictionary());

	Kind kind;
	// string, date, data (the bytes), integer (canonical decimal text: the
	// serializers take any integer from -2^63 to 2^64 - 1)
	std::string text;
	double d = 0;       // real
	bool b = false;     // boolean
	Array items;
	Dictionary entries;

	bool operator==(const PlistValue &other) const;
	bool operator!=(const PlistValue &other) const { return !(*this == other); }
};

// The XML form: the platform serializer's header and layout (tabs, keys in
// order, "<dict/>" for an empty dictionary). False when a string holds text
// that XML cannot carry (invalid UTF-8, control characters); out is then empty.
bool plistToXML(const PlistValue &value, std::string &out);

// Reads an XML property list. False with a reason for anything malformed,
// nested deeper than a save could be, or out of range.
bool plistFromXML(const std::string &xml, PlistValue &out, std::string *error = nullptr);

} // platform
} // dido
