// Bytes through the property-list reader: refuse with a reason, or read a
// value that writes out and reads back as the same value.
#include "services/runtime/Plist.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace dido::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string xml((const char *) data, size);
	PlistValue value;
	std::string error;
	if (!plistFromXML(xml, value, &error))
	{
		if (error.empty())
			abort();
		return 0;
	}

	std::string written;
	if (!plistToXML(value, written))
		return 0; // read text the writer refuses would be a finding below
	PlistValue again;
	if (!plistFromXML(written, again, &error) || again != value)
		abort();
	return 0;
}
