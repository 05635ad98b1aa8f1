#include "replacing.h"
#include "common/threads.h"

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace dido
{
namespace filesystem
{

const char REPLACEMENT_PREFIX[] = ".dido:";
const char STAGING_PREFIX[] = ".dido-";

namespace
{

// A staging name is one a game could give too: only an empty file goes.
const std::vector<TemporaryNames> &replacementNames()
{
	static const std::vector<TemporaryNames> *names =
		new std::vector<TemporaryNames>{{REPLACEMENT_PREFIX, true, false}, {STAGING_PREFIX, true, true}};
	return *names;
}

// How far the walk of a save folder goes: deeper folders, and those past the
// count, are swept when the game writes into them.
const int SWEEP_MAX_DEPTH = 32;
const int SWEEP_MAX_FOLDERS = 4096;

// Whether folder is swept for the first time in this process. Never freed: a
// File may be written during exit.
bool firstSweep(const std::string &folder)
{
	static thread::Mutex *mutex = thread::newMutex();
	static std::set<std::string> *swept = new std::set<std::string>();
	thread::Lock lock(*mutex);
	return swept->insert(folder).second;
}

} // anonymous

bool isReplacementName(const char *name)
{
	for (const TemporaryNames &kind : replacementNames())
		if (temporaryProcess(name, kind) > 0)
			return true;
	return false;
}

void removeStaleReplacements(const std::string &folder)
{
	if (firstSweep(folder))
		sweepTemporaries(folder, replacementNames());
}

void removeStaleReplacementsBelow(const std::string &root)
{
	if (!firstSweep("\n" + root))
		return;

	// Folders as File names them: root, '/', then each level and '/'.
	std::vector<std::pair<std::string, int>> pending{{root + "/", 0}};
	int visited = 0;
	while (!pending.empty() && visited < SWEEP_MAX_FOLDERS)
	{
		std::pair<std::string, int> folder = pending.back();
		pending.pop_back();
		visited++;
		removeStaleReplacements(folder.first);
		if (folder.second >= SWEEP_MAX_DEPTH)
			continue;

		DIR *dir = opendir(folder.first.c_str());
		if (dir == nullptr)
			continue;
		while (const dirent *entry = readdir(dir))
		{
			const char *name = entry->d_name;
			if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
				continue;
			struct stat st;
			if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
				pending.emplace_back(folder.first + name + "/", folder.second + 1);
		}
		closedir(dir);
	}
}

} // filesystem
} // dido
