#include "replacing.h"
#include "paths.h"
#include "common/threads.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace dido
{
namespace filesystem
{

const char REPLACEMENT_PREFIX[] = ".dido:";
const char STAGING_PREFIX[] = ".dido-";

namespace
{

const size_t PREFIX_LENGTH = sizeof(REPLACEMENT_PREFIX) - 1;

// The process id in a replacement's name (either form), 0 for any other name.
long replacementProcess(const char *name, bool &staging)
{
	staging = strncmp(name, STAGING_PREFIX, PREFIX_LENGTH) == 0;
	if (!staging && strncmp(name, REPLACEMENT_PREFIX, PREFIX_LENGTH) != 0)
		return 0;
	const char *p = name + PREFIX_LENGTH;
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

std::string newReplacementId()
{
	static std::atomic<unsigned long long> count(0);
	return std::to_string(getpid()) + "-" + std::to_string(++count);
}

bool isReplacementName(const char *name)
{
	bool staging = false;
	return replacementProcess(name, staging) > 0;
}

void removeStaleReplacements(const std::string &folder)
{
	// Never freed: a File may be written during exit.
	static thread::Mutex *mutex = thread::newMutex();
	static std::set<std::string> *swept = new std::set<std::string>();
	{
		thread::Lock lock(*mutex);
		if (!swept->insert(folder).second)
			return;
	}

	DIR *dir = opendir(folder.c_str());
	if (dir == nullptr)
		return;

	while (const dirent *entry = readdir(dir))
	{
		bool staging = false;
		long pid = replacementProcess(entry->d_name, staging);
		// Another running engine's saves are its own.
		if (pid <= 0 || pid == (long) getpid() || kill((pid_t) pid, 0) == 0 || errno != ESRCH)
			continue;
		// A staging name is one a game could give too: only an empty file goes.
		struct stat st;
		if (staging && (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
			|| !S_ISREG(st.st_mode) || st.st_size != 0))
			continue;
		unlinkat(dirfd(dir), entry->d_name, 0);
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

	int fd = open(getBaseDirectory(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd >= 0)
	{
		fsync(fd);
		close(fd);
	}
	return true;
}

} // filesystem
} // dido
