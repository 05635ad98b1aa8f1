#include "audiotoolbox/vibrate.h"
#include "foundation/log.h"

namespace dido
{
namespace ios
{

void vibrate()
{
	// The system sound that vibrates the device.
	NSLog("vibrate %d", 4095);
}
} // ios
} // dido
