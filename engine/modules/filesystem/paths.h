#pragma once

#include <string>

namespace dido
{
namespace filesystem
{

// Drops every '/' that directly follows a '/'; nothing else changes.
std::string normalize(const std::string &path);

// Whether path is dir itself or lies below it, comparing whole components:
// /g/game holds /g/game/a but not /g/game2.
bool isPathWithin(const std::string &path, const std::string &dir);

// The folder that holds path: the text before its last '/' (a trailing '/'
// skipped), "/" for a path at the root, empty when there is no '/'.
std::string getBaseDirectory(const std::string &path);

// Whether the path, taken below the folder dir, passes through a symbolic
// link there. A save folder's links may point anywhere, and writes must stay
// inside it; with lastMayBeLink the final part is let be one (removing a link
// removes the link alone).
bool passesThroughLink(const std::string &dir, const std::string &path, bool lastMayBeLink);

// A save identity must name one folder of its own: not empty, no separators,
// not "." or "..", no longer than a folder's name may be (NAME_MAX bytes).
bool isValidIdentity(const std::string &name);

} // filesystem
} // dido
