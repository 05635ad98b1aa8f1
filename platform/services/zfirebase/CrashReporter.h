#pragma once

// The crash-report client: its automatic-collection switch, the log it keeps
// for the next report, the reports of earlier runs still to send, and the
// report of an uncaught exception about to end the process.
// Back end: linux/ (the switch and the reports kept in the app home; a report
// is "sent" by moving it to the sent folder, nothing leaves the machine).

#include <string>

namespace dido
{
namespace platform
{

class CrashReporter
{
public:
	virtual ~CrashReporter() {}

	static CrashReporter &shared();

	virtual bool isCollectionEnabled() = 0;
	virtual void setCollectionEnabled(bool enabled) = 0;
	virtual void log(const std::string &message) = 0;
	virtual void sendUnsentReports() = 0;
	// Keeps the report on disk before it returns: the process ends right after.
	virtual void recordUncaughtException(const std::string &name, const std::string &reason) = 0;
};

} // platform
} // dido
