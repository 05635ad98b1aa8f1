#pragma once

// AudioToolbox's system sound that vibrates the device.

namespace dido
{
namespace ios
{

void vibrate();

} // ios
} // dido
