#pragma once

// The device as the application's own start-up and query functions see it
// (zv_*): its locale, its hardware model and the standard user defaults.
// Back end: linux/ (the process's locale settings, uname, a property list
// under the app home).

#include "services/runtime/Plist.h"

#include <string>

namespace dido
{
namespace platform
{

class Device
{
public:
	virtual ~Device() {}

	static Device &shared();

	// The current locale's identifier, e.g. "en_US".
	virtual std::string localeIdentifier() = 0;
	// The hardware model identifier (uname's machine field).
	virtual std::string machine() = 0;
	// The user defaults' dictionary under the key; false when the key is
	// missing or holds something else.
	virtual bool dictionaryForKey(const std::string &key, PlistValue &out) = 0;
};

} // platform
} // dido
