#pragma once

// JSON text for the stand-in clients' local files (analytics events, crash
// reports): whatever bytes a script passes, the result is valid JSON on one line.

#include <string>

namespace dido
{
namespace platform
{

// The text as a JSON string, quotes included: control characters escaped,
// bytes that are not UTF-8 replaced by U+FFFD.
std::string jsonString(const std::string &text);

} // platform
} // dido
