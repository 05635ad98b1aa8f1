#pragma once

// Replacing a file whole (foundation/temporaries.h): the new contents are written
// to a file of their own in the same folder and renamed over the old one once
// complete, so until then (and if the process dies first) the old contents
// stay as they were.

#include "foundation/temporaries.h"

#include <string>

namespace dido
{
namespace filesystem
{

// While written, a replacement is named ".dido:" followed by this process's
// id, '-' and a count (newTemporaryId): PhysicsFS refuses ':' in names, so no
// game file can be called so. A File of the virtual filesystem makes it first
// as ".dido-" followed by the same, a name PhysicsFS takes, and renames it at
// once.
extern const char REPLACEMENT_PREFIX[];
extern const char STAGING_PREFIX[];

// Whether a name is a replacement's, under either prefix.
bool isReplacementName(const char *name);

// Removes what killed processes left in folder, the first time a process asks
// for that folder: their saves never finished and the old files stayed.
void removeStaleReplacements(const std::string &folder);

// The same for root and the folders below it, the first time a process asks
// for root: a game's save folder, where a save may have been cut short in any
// folder. Links are not followed; a tree past the walk's bounds is swept in
// part (the rest as the game writes there).
void removeStaleReplacementsBelow(const std::string &root);

} // filesystem
} // dido
