/*
 * Configures the app core once per process, keeps the service parameters, and passes events, the
 * collection switch and fatal messages on to the analytics and crash-report clients. The zfb_
 * functions at the end hand the script's arguments to the one shared ZFirebase, inside exported or
 * exportedVoid. initMutex covers the set-up and mutex the parameters, so a set-up under way does
 * not hold up setServiceParam.
 */
#include "ZFirebase.h"
#include "Analytics.h"
#include "AppCore.h"
#include "CrashReporter.h"
#include "services/dido_services.h"
#include "services/runtime/Log.h"
#include "services/runtime/Service.h"
#include "config.h"

#include <cstdlib>

namespace dido
{
namespace platform
{

namespace
{

const char *const CRASH_EXCEPTION = "ZFBALogAndCrash";

} // anonymous

ZFirebase &ZFirebase::shared()
{
	static ZFirebase *instance = new ZFirebase;
	return *instance;
}

void ZFirebase::initialize()
{
	std::lock_guard<std::mutex> lock(initMutex);
	if (inited)
		return;
	AppCore::shared().configure();
	CrashReporter &reporter = CrashReporter::shared();
	zlog("_Bool zfb_initialize()", "crash report collection: %i", reporter.isCollectionEnabled() ? 1 : 0);
	reporter.sendUnsentReports();
	// Set last: should a step above throw, inited stays false and the next call starts again from
	// configure().
	inited = true;
}

void ZFirebase::setServiceParam(const std::string &key, const std::string &value)
{
	std::lock_guard<std::mutex> lock(mutex);
	dParams[key] = value;
}

bool ZFirebase::hasServiceParam(const std::string &key)
{
	std::lock_guard<std::mutex> lock(mutex);
	return dParams.count(key) != 0;
}

void ZFirebase::setCrashCollection(bool enabled)
{
	CrashReporter::shared().setCollectionEnabled(enabled);
}

void ZFirebase::logAnalyticsEvent(const std::string &name, const char *key, const std::string &value)
{
	// A null key gives an event without parameters, any other key exactly one: "level" with "3"
	// gives {"level": "3"}. An empty key is not null, so it still makes a parameter.
	std::map<std::string, std::string> parameters;
	if (key != nullptr)
		parameters[key] = value;
	Analytics::shared().logEvent(name, parameters);
}

void ZFirebase::logAndCrash(const std::string &msg)
{
	// The device raises an exception nothing catches. Here an exception would
	// unwind into the script, where any pcall could swallow it, so the process
	// ends the way an uncaught exception ends it: reported, then aborted.
	try
	{
		CrashReporter &reporter = CrashReporter::shared();
		// The message enters the reporter's log before the exception is recorded, so the log
		// already holds it when the report is made. Whatever is thrown here is swallowed, or
		// abort() below would be skipped.
		reporter.log(msg);
		reporter.recordUncaughtException(CRASH_EXCEPTION, msg);
	}
	catch (...)
	{
	}
	zlogPlain("*** Terminating app due to uncaught exception '%s', reason: '%s'", CRASH_EXCEPTION, msg.c_str());
	abort();
}

} // platform
} // dido

using namespace dido::platform;

DIDO_EXPORT bool zfb_initialize(void)
{
	return exported("zfb_initialize", true, []() {
		ZFirebase::shared().initialize();
		return true;
	});
}

DIDO_EXPORT void zfb_set_service_param(const char *key, const char *value)
{
	exportedVoid("zfb_set_service_param", [=]() { ZFirebase::shared().setServiceParam(text(key), text(value)); });
}

DIDO_EXPORT void zfb_cr_set_collection(bool enabled)
{
	exportedVoid("zfb_cr_set_collection", [=]() { ZFirebase::shared().setCrashCollection(enabled); });
}

DIDO_EXPORT bool zfb_a_init_service(void)
{
	return exported("zfb_a_init_service", true, []() {
		ZFirebase::shared().initialize();
		return true;
	});
}

DIDO_EXPORT void zfb_a_log_analytics_event(const char *name, const char *key, const char *value)
{
	exportedVoid("zfb_a_log_analytics_event", [=]() {
		// Tested before the call: logAnalyticsEvent takes a std::string, which must not be built
		// from a null pointer.
		if (name == nullptr || *name == '\0')
		{
			zlogPlain("zfb_a_log_analytics_event: an event needs a name; not logged");
			return;
		}
		ZFirebase::shared().logAnalyticsEvent(name, key, text(value));
	});
}

DIDO_EXPORT void zfb_a_log_and_crash(const char *msg)
{
	exportedVoid("zfb_a_log_and_crash", [=]() { ZFirebase::shared().logAndCrash(text(msg)); });
	abort(); // whatever failed on the way, this never returns
}
