#include "foundation/temporaries.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dido
{

const TemporaryNames SUFFIXED_TEMPORARIES = {".tmp-", false, false};

namespace
{

// "<digits>-<digits>" and nothing after: the process id, else 0.
long parseId(const char *p)
{
	if (!isdigit((unsigned char) *p))
		return 0;
	char *end = nullptr;
	long pid = strtol(p, &end, 10);
	if (*end++ != '-' || !isdigit((unsigned char) *end))
		return 0;
	while (isdigit((unsigned char) *end))
		end++;
	return *end == '\0' ? pid : 0;
}

} // anonymous

std::string newTemporaryId()
{
	static std::atomic<unsigned long long> count(0);
	return std::to_string(getpid()) + "-" + std::to_string(++count);
}

long temporaryProcess(const char *name, const TemporaryNames &names)
{
	size_t length = strlen(names.marker);
	if (names.atStart)
		return strncmp(name, names.marker, length) == 0 ? parseId(name + length) : 0;

	// The last marker with an id after it; a target's own name may hold one too.
	for (const char *p = strstr(name, names.marker); p != nullptr; p = strstr(p + 1, names.marker))
	{
		if (p == name)
			continue;
		if (long pid = parseId(p + length))
			return pid;
	}
	return 0;
}

void sweepTemporaries(const std::string &folder, const std::vector<TemporaryNames> &kinds)
{
	DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
	if (dir == nullptr)
		return;

	while (const dirent *entry = readdir(dir))
	{
		for (const TemporaryNames &kind : kinds)
		{
			long pid = temporaryProcess(entry->d_name, kind);
			if (pid <= 0)
				continue;
			struct stat st;
			if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
				|| (kind.emptyOnly && st.st_size != 0))
				break;
			if (temporaryWriterGone(pid, st.st_mtime))
				unlinkat(dirfd(dir), entry->d_name, 0);
			break;
		}
	}

	closedir(dir);
}

bool finishReplacement(const std::string &temporary, const std::string &target, bool keep)
{
	if (!keep || rename(temporary.c_str(), target.c_str()) != 0)
	{
		unlink(temporary.c_str());
		return false;
	}

	size_t slash = target.rfind('/');
	std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
	int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd >= 0)
	{
		fsync(fd);
		close(fd);
	}
	return true;
}

bool writeFileAtomically(const std::string &path, const std::string &bytes)
{
	// A temporary of each call's own: two threads saving the same file must
	// not write into one another's.
	std::string temp = path + SUFFIXED_TEMPORARIES.marker + newTemporaryId();
	// Its owner's only: what is kept in the app home is the player's alone.
	int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
	return finishReplacement(temp, path, ok);
}

} // dido
