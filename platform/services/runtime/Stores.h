#pragma once

// Files the stand-in clients keep under the application's home (DIDO_APP_HOME,
// platform/ios.h), where the device keeps its preferences and containers.

#include "Plist.h"

#include <string>

namespace dido
{
namespace platform
{

// A path below the app home, e.g. "Library/Preferences/dido.plist".
std::string appHomePath(const std::string &relative);

// The whole file; false when it can't be read.
bool readFile(const std::string &path, std::string &out);

// Writes through a temporary file, synced and renamed into place, so a reader
// or a crash sees the old file or the new one, never a part
// (foundation/temporaries.h). Folders are made as needed.
bool writeFileAtomically(const std::string &path, const std::string &bytes);

// Removes the temporaries that killed processes left in the stores' folders.
// Once per process, before the first service call does anything.
void sweepStoreTemporaries();

// A property list file read whole; false, with out untouched, when it can't
// be read or is malformed.
bool readPlistFile(const std::string &path, PlistValue &out);

// The value's XML form written with writeFileAtomically; false when it has
// none or the write fails.
bool writePlistFile(const std::string &path, const PlistValue &value);

// Adds the bytes at the end of the file in one write, so lines that several
// threads append never interleave. Folders are made as needed.
bool appendToFile(const std::string &path, const std::string &bytes);

// Makes the folders above the path; false when one can't be made.
bool makeParentFolders(const std::string &path);

} // platform
} // dido
