#pragma once

// What the stand-in clients were asked, one line per request, so a test can
// see what a service asked of the device. Lines are kept only once the test
// hooks (linked into test executables alone) have switched the journal on.

#include <string>

namespace dido
{
namespace platform
{

void journal(const std::string &line);

// The lines since the last call, each ending in "\n"; the journal is then empty.
std::string takeJournal();

void enableJournal();

} // platform
} // dido
