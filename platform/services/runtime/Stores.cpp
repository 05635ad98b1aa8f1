#include "Stores.h"
#include "foundation/directories.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

bool makeParentFolders(const std::string &path)
{
	for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
	{
		if (mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST)
			return false;
	}
	return true;
}

bool writeFileAtomically(const std::string &path, const std::string &bytes)
{
	if (!makeParentFolders(path))
		return false;

	// A temporary file of each call's own: two threads saving the same file
	// must not write into one another's.
	static std::atomic<unsigned long long> writes(0);
	std::string temp = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++writes);
	int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;

	size_t done = 0;
	while (done < bytes.size())
	{
		ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		done += (size_t) n;
	}
	bool ok = done == bytes.size() && fsync(fd) == 0;
	ok = close(fd) == 0 && ok;
	if (ok && rename(temp.c_str(), path.c_str()) == 0)
	{
		// The rename lasts through a power cut once its folder is synced.
		int folder = open(path.substr(0, path.rfind('/') + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (folder >= 0)
		{
			fsync(folder);
			close(folder);
		}
		return true;
	}
	unlink(temp.c_str());
	return false;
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
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	ssize_t n;
	do
		n = write(fd, bytes.data(), bytes.size());
	while (n < 0 && errno == EINTR);
	bool ok = n == (ssize_t) bytes.size();
	return close(fd) == 0 && ok;
}

} // platform
} // dido
