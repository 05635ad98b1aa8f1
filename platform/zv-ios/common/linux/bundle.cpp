/*
 * Finds the game to run. zvGetResourceDirectory picks the folder, and zvGetDidoInResources looks
 * there for a packed game first, then for an unpacked folder holding main.lua.
 */
#include "zv-ios/common/bundle.h"
#include "foundation/directories.h"
#include "foundation/log.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace
{

bool endsWith(const std::string &s, const std::string &suffix)
{
	// The strict comparison skips a file named just ".dido" and keeps the subtraction from
	// wrapping on shorter names.
	return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // anonymous

std::string zvGetResourceDirectory()
{
	const char *bundle = getenv("DIDO_BUNDLE");
	if (bundle != nullptr && *bundle != '\0')
		return bundle;

	std::string exe = dido::ios::getExecutablePath();
	size_t slash = exe.find_last_of('/');
	// "/opt/game/run" gives "/opt/game"; a path without a slash falls back to the working
	// directory.
	return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::string zvGetDidoInResources(bool &fused)
{
	fused = false;
	std::string resources = zvGetResourceDirectory();

	std::vector<std::string> games;
	if (DIR *dir = opendir(resources.c_str()))
	{
		while (dirent *entry = readdir(dir))
		{
			std::string name = entry->d_name;
			if (endsWith(name, ".dido"))
				games.push_back(name);
		}
		closedir(dir);
	}

	if (!games.empty())
	{
		// readdir promises no order, so sorting makes the choice repeatable: of "b.dido" and
		// "a.dido", the latter wins.
		std::sort(games.begin(), games.end());
		std::string path = resources + "/" + games.front();
		NSLog("found game.dido in main bundle %s", path.c_str());
		fused = true;
		return path;
	}

	// An unpacked game folder shipped in the bundle.
	std::string folder = resources + "/rezadori";
	struct stat st;
	if (stat((folder + "/main.lua").c_str(), &st) == 0 && S_ISREG(st.st_mode))
	{
		NSLog("found main.lua in %s", folder.c_str());
		return folder;
	}

	return "";
}
