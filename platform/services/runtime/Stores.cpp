#include "Stores.h"
#include "foundation/directories.h"
#include "foundation/temporaries.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace dido
{
namespace platform
{

std::string appHomePath(const std::string &relative)
{
	return ios::getHomeDirectory() + "/" + relative;
}

bool readFile(const std::string &path, std::string &out)
{
	FILE *f = fopen(path.c_str(), "rb");
	if (f == nullptr)
		return false;
	std::string bytes;
	char buffer[65536];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
		bytes.append(buffer, n);
	bool ok = ferror(f) == 0;
	fclose(f);
	if (ok)
		out = std::move(bytes);
	return ok;
}

// The app home stands for the device's private container: what the stores
// make in it is their owner's alone, whatever the umask lets through.
const mode_t PRIVATE_FOLDER = 0700;
const mode_t PRIVATE_FILE = 0600;

bool makeParentFolders(const std::string &path)
{
	for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
	{
		if (mkdir(path.substr(0, slash).c_str(), PRIVATE_FOLDER) != 0 && errno != EEXIST)
			return false;
	}
	return true;
}

bool writeFileAtomically(const std::string &path, const std::string &bytes)
{
	return makeParentFolders(path) && dido::writeFileAtomically(path, bytes);
}

void sweepStoreTemporaries()
{
	// Every folder a store writes into through writeFileAtomically.
	static const char *const folders[] = {"Library/Preferences", "Library/GameKit", "Library/Mobile Documents",
		"Library/CrashReports/pending", "Library/Caches"};
	for (const char *folder : folders)
		sweepTemporaries(appHomePath(folder), {SUFFIXED_TEMPORARIES});
}

bool readPlistFile(const std::string &path, PlistValue &out)
{
	std::string xml;
	return readFile(path, xml) && plistFromXML(xml, out);
}

bool writePlistFile(const std::string &path, const PlistValue &value)
{
	std::string xml;
	return plistToXML(value, xml) && writeFileAtomically(path, xml);
}

bool appendToFile(const std::string &path, const std::string &bytes)
{
	if (!makeParentFolders(path))
		return false;
	// One append at a time: a record cut off goes back to the length
	// measured before it, which no other append may have moved.
	static std::mutex appending;
	std::lock_guard<std::mutex> lock(appending);
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, PRIVATE_FILE);
	if (fd < 0)
		return false;
	struct stat before;
	bool measured = fstat(fd, &before) == 0;
	ssize_t n;
	do
		n = write(fd, bytes.data(), bytes.size());
	while (n < 0 && errno == EINTR);
	bool ok = n == (ssize_t) bytes.size();
	// A record the disk takes only part of is cut off again: the file keeps
	// whole records only.
	if (!ok && n > 0 && measured && ftruncate(fd, before.st_size) != 0)
		ok = false;
	return close(fd) == 0 && ok;
}

} // platform
} // dido
