#pragma once

// Replacing a file whole: the new contents are written to a file of their own
// in the same folder and renamed over the old one once complete, so until
// then (and if the process dies first) the old contents stay as they were.

#include <string>

namespace dido
{
namespace filesystem
{

// While written, a replacement is named ".dido:" followed by this process's
// id, '-' and a count: PhysicsFS refuses ':' in names, so no game file can be
// called so. A File of the virtual filesystem makes it first as ".dido-"
// followed by the same, a name PhysicsFS takes, and renames it at once.
extern const char REPLACEMENT_PREFIX[];
extern const char STAGING_PREFIX[];

// "<process id>-<count>", new at each call.
std::string newReplacementId();

// Whether a name is a replacement's, under either prefix.
bool isReplacementName(const char *name);

// Removes what killed processes left in folder, the first time a process asks
// for that folder: their saves never finished and the old files stayed.
void removeStaleReplacements(const std::string &folder);

// With keep, renames temporary over target and syncs the folder, so the
// rename lasts through a power cut; otherwise, or when the rename fails,
// removes temporary. Whether target now holds the new contents.
bool finishReplacement(const std::string &temporary, const std::string &target, bool keep);

} // filesystem
} // dido
