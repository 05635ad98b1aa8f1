/*
 * Holds the parts of the system module that need no back end: the OS name, URL opening, vibration
 * and the names of the power states. create starts a back end from the table, which supplies the
 * rest through the virtual methods.
 */
#include "System.h"
#include "sdl/System.h"
#include "common/backends.h"
#include "audiotoolbox/vibrate.h"
#include "uikit/application.h"

namespace dido
{
namespace system
{

System::System()
{
}

System::~System()
{
}

const char *System::getOS() const
{
	return "iOS";
}

bool System::openURL(const std::string &url) const
{
	return dido::ios::openURL(url);
}

void System::vibrate(double seconds) const
{
	dido::ios::vibrate();
}

bool System::getConstant(const char *in, PowerState &out)
{
	return powerStates.find(in, out);
}

bool System::getConstant(PowerState in, const char *&out)
{
	return powerStates.find(in, out);
}

// These strings are the names looked up in both directions by the getConstant overloads.
// POWER_MAX_ENUM only sizes the map and has no name.
StringMap<System::PowerState, System::POWER_MAX_ENUM>::Entry System::powerEntries[] =
{
	{ "unknown", System::POWER_UNKNOWN },
	{ "battery", System::POWER_BATTERY },
	{ "nobattery", System::POWER_NO_BATTERY },
	{ "charging", System::POWER_CHARGING },
	{ "charged", System::POWER_CHARGED },
};

StringMap<System::PowerState, System::POWER_MAX_ENUM> System::powerStates(System::powerEntries, sizeof(System::powerEntries) / sizeof(System::powerEntries[0]));

namespace
{

const Backend<System> backends[] = {
	{"sdl", newInstance<sdl::System, System>},
};

} // anonymous

System *System::create()
{
	return startFirstBackend("system", backends);
}

} // system
} // dido
