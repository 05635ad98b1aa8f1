#pragma once

#include <string>

// The game in the application bundle: the first resource with the extension
// "dido" (fused), else an unfused fallback folder; empty when there is none.
std::string zvGetDidoInResources(bool &fused);

// The bundle's resource folder.
std::string zvGetResourceDirectory();
