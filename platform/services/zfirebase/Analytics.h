#pragma once

// The analytics client: records named events, each with its text parameters,
// for the app's analytics.
// Back end: linux/ (events appended, one JSON line each, to a file in the app
// home; nothing leaves the machine).

#include <map>
#include <string>

namespace dido
{
namespace platform
{

class Analytics
{
public:
	virtual ~Analytics() {}

	static Analytics &shared();

	virtual void logEvent(const std::string &name, const std::map<std::string, std::string> &parameters) = 0;
};

} // platform
} // dido
