#pragma once

#define DIDO_VERSION_STRING "0.10.2"
#define DIDO_VERSION_MAJOR 0
#define DIDO_VERSION_MINOR 10
#define DIDO_VERSION_REVISION 2
#define DIDO_VERSION_CODENAME "Ruvor Avode"

// Symbols the Lua foreign-function interface resolves by plain name.
#define DIDO_EXPORT extern "C" __attribute__((visibility("default")))
