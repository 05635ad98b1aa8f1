#include "foundation/directories.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace dido
{
namespace ios
{

namespace
{

std::string findHomeDirectory()
{
	// The application container: a setting, else a folder in the user's data folder.
	const char *home = getenv("DIDO_APP_HOME");
	if (home != nullptr && *home != '\0')
		return home;

	const char *data = getenv("XDG_DATA_HOME");
	if (data != nullptr && *data != '\0')
		return std::string(data) + "/dido-app";

	const char *user = getenv("HOME");
	return std::string(user != nullptr ? user : "/tmp") + "/.local/share/dido-app";
}

// Like the device's container, the home always exists, and it is private:
// saves, tokens and reports in it are not for other accounts on the machine.
void makeDirectories(const std::string &path)
{
	for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1))
	{
		mkdir(path.substr(0, slash).c_str(), 0700);
		if (slash == std::string::npos)
			break;
	}
}

} // anonymous

std::string getHomeDirectory()
{
	std::string home = findHomeDirectory();
	makeDirectories(home);
	return home;
}

std::string getAppdataDirectory()
{
	return getHomeDirectory() + "/Library/Application Support";
}

std::string getExecutablePath()
{
	char buffer[PATH_MAX];
	ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (n <= 0)
		return "";
	buffer[n] = '\0';
	return buffer;
}
} // ios
} // dido
