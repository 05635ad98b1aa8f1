#include "paths.h"

#include <climits>
#include <sys/stat.h>

namespace dido
{
namespace filesystem
{

std::string normalize(const std::string &path)
{
	std::string out;
	out.reserve(path.size());
	for (size_t i = 0; i < path.size(); i++)
	{
		if (path[i] == '/' && i > 0 && path[i - 1] == '/')
			continue;
		out += path[i];
	}
	return out;
}

bool isPathWithin(const std::string &path, const std::string &dir)
{
	if (dir.empty() || path.compare(0, dir.size(), dir) != 0)
		return false;
	if (path.size() == dir.size() || dir.back() == '/')
		return true;
	return path[dir.size()] == '/';
}

std::string getBaseDirectory(const std::string &path)
{
	// The search starts at length - 2, so a one-character path has no parent.
	if (path.size() < 2)
		return std::string();

	size_t slash = path.rfind('/', path.size() - 2);
	if (slash == std::string::npos)
		return std::string();
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
}

bool passesThroughLink(const std::string &dir, const std::string &path, bool lastMayBeLink)
{
	std::string real = dir;
	size_t start = 0;
	while (start <= path.size())
	{
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		if (end > start)
		{
			real += "/" + path.substr(start, end - start);
			bool last = path.find_first_not_of('/', end) == std::string::npos;
			struct stat info;
			// What does not exist yet leads nowhere.
			if (lstat(real.c_str(), &info) != 0)
				return false;
			if (S_ISLNK(info.st_mode) && !(last && lastMayBeLink))
				return true;
		}
		start = end + 1;
	}
	return false;
}

bool isValidIdentity(const std::string &name)
{
	// An empty name would save into the folder all games share.
	if (name.empty() || name == "." || name == "..")
		return false;
	// The save folder's name: a longer one could never be made, and every
	// save would fail.
	if (name.size() > NAME_MAX)
		return false;
	return name.find_first_of("/\\") == std::string::npos;
}

} // filesystem
} // dido
