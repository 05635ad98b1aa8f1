#pragma once

// The engine's thin layer over the device's application frameworks. Each
// platform provides one implementation (platform/linux/ on this build).

#include <string>

namespace dido
{
namespace ios
{

// The first application-support folder; empty when the system has none.
std::string getAppdataDirectory();
// The application's home (its container).
std::string getHomeDirectory();
// The main bundle's executable.
std::string getExecutablePath();

bool openURL(const std::string &url);
void vibrate();

bool setAudioSessionCategory(const std::string &name);
void initAudioSessionInterruptionHandler();
void destroyAudioSessionInterruptionHandler();

} // ios
} // dido
