#include "paths.h"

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

bool isValidIdentity(const std::string &name)
{
	// An empty name would save into the folder all games share.
	if (name.empty() || name == "." || name == "..")
		return false;
	return name.find_first_of("/\\") == std::string::npos;
}

} // filesystem
} // dido
