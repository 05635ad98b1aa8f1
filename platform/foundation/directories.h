#pragma once

// Foundation's paths: the application's container, its application-support
// folder and the main bundle's executable.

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

} // ios
} // dido
