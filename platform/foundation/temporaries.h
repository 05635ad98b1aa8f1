#pragma once

// Files replaced whole through a temporary beside them: the new contents are
// written to a name of their own, synced, and renamed over the target, so until
// then (and if the process dies first) the old contents stay as they were. A
// temporary's name ends in "<process id>-<count>" after a marker; what a killed
// process left is swept by a later one.

#include <ctime>
#include <string>
#include <vector>

namespace dido
{

// One kind of temporary name: marker followed by the id, ending the name. With
// atStart the marker also begins it (the whole name is the marker and the id);
// with emptyOnly only an empty file of that name is ever swept (a name a user's
// file could have too).
struct TemporaryNames
{
	const char *marker;
	bool atStart;
	bool emptyOnly;
};

// The names writeFileAtomically gives: the target's name, ".tmp-" and the id.
extern const TemporaryNames SUFFIXED_TEMPORARIES;

// "<process id>-<count>", new at each call.
std::string newTemporaryId();

// The process id in a name of that kind, 0 for any other name.
long temporaryProcess(const char *name, const TemporaryNames &names);

// Whether the process that wrote a temporary last modified at that time is
// gone: no process has its id, or the one that has it started after the file
// was written (the id was reused). A process that cannot be looked at counts
// as alive. The system's own (linux/temporaries.cpp reads its process table).
bool temporaryWriterGone(long pid, time_t modified);

// Removes the plain files of those kinds in folder that processes now gone
// left; links and folders stay.
void sweepTemporaries(const std::string &folder, const std::vector<TemporaryNames> &kinds);

// With keep, renames temporary over target and syncs the folder, so the rename
// lasts through a power cut; otherwise, or when the rename fails, removes
// temporary. Whether target now holds the new contents.
bool finishReplacement(const std::string &temporary, const std::string &target, bool keep);

// Writes bytes to a temporary beside path (SUFFIXED_TEMPORARIES) and replaces
// path with it, so a reader or a crash sees the old file or the new one, never
// a part. The file is its owner's only (0600). The folder must exist.
bool writeFileAtomically(const std::string &path, const std::string &bytes);

} // dido
