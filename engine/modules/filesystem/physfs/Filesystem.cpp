#include "Filesystem.h"
#include "File.h"
#include "modules/filesystem/b64.h"
#include "modules/filesystem/paths.h"
#include "common/Exception.h"
#include "common/StrongRef.h"
#include "ios.h"

#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace dido
{
namespace filesystem
{
namespace physfs
{

namespace
{

// PhysicsFS is process-wide: it is de-initialised when the last module that
// initialised it goes, never under another module's feet.
std::mutex &physfsMutex()
{
	static std::mutex m;
	return m;
}

int physfsUsers = 0;

std::vector<std::string> defaultRequirePath()
{
	return {"?.lua", "?/init.lua"};
}

// Owns a new File for the length of a call.
StrongRef<filesystem::File> temporaryFile(const Filesystem *fs, const char *filename)
{
	return StrongRef<filesystem::File>(fs->newFile(filename), Acquire::NORETAIN);
}

} // anonymous

Filesystem::Filesystem()
	: fused(false)
	, fusedSet(false)
	, requirePath(defaultRequirePath())
	, holdsPhysfs(false)
{
}

Filesystem::~Filesystem()
{
	std::lock_guard<std::mutex> lock(physfsMutex());
	if (holdsPhysfs && --physfsUsers == 0 && PHYSFS_isInit())
		PHYSFS_deinit();
}

const char *Filesystem::getName() const
{
	return "dido.filesystem.physfs";
}

void Filesystem::init(const char *arg0)
{
	{
		std::lock_guard<std::mutex> lock(physfsMutex());

		if (PHYSFS_isInit())
		{
			// A Lua thread (or a File) kept PhysicsFS alive into a new boot
			// cycle: start the cycle as a fresh module would.
			if (!holdsPhysfs)
			{
				holdsPhysfs = true;
				physfsUsers++;
			}
			resetCycle();
		}
		else
		{
			if (!PHYSFS_init(arg0))
			{
				const char *err = getLastError();
				throw Exception("%s", err != nullptr ? err : "unknown error");
			}
			holdsPhysfs = true;
			physfsUsers = 1;
		}
	}

	setSymlinksEnabled(true);
}

void Filesystem::resetCycle()
{
	if (!source.empty())
		PHYSFS_unmount(source.c_str());
	if (!saveDirectory.empty())
		PHYSFS_unmount(saveDirectory.c_str());
	PHYSFS_setWriteDir(nullptr);

	identity.clear();
	saveRelative.clear();
	saveDirectory.clear();
	source.clear();
	fused = false;
	fusedSet = false;
	requirePath = defaultRequirePath();
}

void Filesystem::setFused(bool fusedVal)
{
	if (fusedSet)
		return;
	fused = fusedVal;
	fusedSet = true;
}

bool Filesystem::isFused() const
{
	if (!fusedSet)
		return false;
	return fused;
}

bool Filesystem::setIdentity(const char *ident, bool appendToPath)
{
	if (!PHYSFS_isInit())
		return false;

	// The identity becomes a folder name in the real save path.
	if (ident == nullptr || !isValidIdentity(ident))
		return false;

	std::string old = saveDirectory;

	identity = ident;
	saveRelative = std::string("DIDO/") + identity;

	if (fused)
		saveDirectory = normalize(getAppdataDirectory() + "/" + identity);
	else
		saveDirectory = normalize(getAppdataDirectory() + "/" + saveRelative);

	// Earlier save directories leave the search path.
	if (!old.empty())
		PHYSFS_unmount(old.c_str());

	// The folder may not exist yet.
	PHYSFS_mount(saveDirectory.c_str(), nullptr, appendToPath);

	// The next write sets the write directory up for this identity.
	PHYSFS_setWriteDir(nullptr);

	return true;
}

const char *Filesystem::getIdentity() const
{
	return identity.c_str();
}

bool Filesystem::setSource(const char *path)
{
	if (!PHYSFS_isInit())
		return false;

	// Once per module.
	if (!source.empty())
		return false;

	if (!PHYSFS_mount(path, nullptr, 1))
		return false;

	source = path;
	return true;
}

const char *Filesystem::getSource() const
{
	return source.c_str();
}

bool Filesystem::setupWriteDirectory()
{
	if (!PHYSFS_isInit())
		return false;

	if (identity.empty() || saveDirectory.empty() || saveRelative.empty())
		return false;

	size_t sep = saveDirectory.find_first_of("/\\");
	if (sep == std::string::npos)
		sep = 0;

	std::string writeFrom = saveDirectory.substr(0, sep + 1);
	std::string toCreate = saveDirectory.substr(sep + 1);

	// Inside the user's directory, write from there. A home that does not
	// exist yet (a fresh container on this platform) is made from the root.
	std::string user = getUserDirectory();
	if (isPathWithin(saveDirectory, user) && isRealDirectory(user))
	{
		writeFrom = user;
		toCreate = saveDirectory.substr(user.size());
		size_t first = toCreate.find_first_not_of('/');
		if (first != std::string::npos)
			toCreate = toCreate.substr(first);
	}

	if (!PHYSFS_setWriteDir(writeFrom.c_str()))
		return false;

	if (!createDirectory(toCreate.c_str()))
	{
		PHYSFS_setWriteDir(nullptr);
		return false;
	}

	if (!PHYSFS_setWriteDir(saveDirectory.c_str()))
		return false;

	// At the front; PhysicsFS ignores it when setIdentity already mounted it.
	if (!PHYSFS_mount(saveDirectory.c_str(), nullptr, 0))
	{
		PHYSFS_setWriteDir(nullptr);
		return false;
	}

	return true;
}

std::string Filesystem::getMountPath(const char *archive, bool refuseSource) const
{
	std::string path(archive);

	if (std::find(mountablePaths.begin(), mountablePaths.end(), path) != mountablePaths.end())
		return path;

	// A fused game may mount the folder that holds it.
	if (isFused() && path == getSourceBaseDirectory())
		return path;

	if (path.empty() || path.find("..") != std::string::npos || path == "/")
		return std::string();

	const char *realDir = PHYSFS_getRealDir(archive);
	if (realDir == nullptr)
		return std::string();

	// Archives inside the game source cannot be mounted from there.
	if (refuseSource && (source.empty() || isPathWithin(realDir, source)))
		return std::string();

	return std::string(realDir) + "/" + path;
}

bool Filesystem::mount(const char *archive, const char *mountpoint, bool appendToPath)
{
	if (archive == nullptr || !PHYSFS_isInit())
		return false;

	std::string realPath = getMountPath(archive, true);
	if (realPath.empty())
		return false;

	return PHYSFS_mount(realPath.c_str(), mountpoint, appendToPath) != 0;
}

bool Filesystem::unmount(const char *archive)
{
	if (archive == nullptr || !PHYSFS_isInit())
		return false;

	std::string realPath = getMountPath(archive, false);
	if (realPath.empty())
		return false;

	if (PHYSFS_getMountPoint(realPath.c_str()) == nullptr)
		return false;

	return PHYSFS_unmount(realPath.c_str()) != 0;
}

filesystem::File *Filesystem::newFile(const char *filename) const
{
	return new File(filename, const_cast<Filesystem *>(this));
}

FileData *Filesystem::newFileData(void *data, unsigned int size, const char *filename) const
{
	FileData *fd = new FileData(size, filename);
	if (size > 0)
		memcpy(fd->getData(), data, size);
	return fd;
}

FileData *Filesystem::newFileData(const char *b64, const char *filename) const
{
	size_t length = strlen(b64);
	int size = 0;
	char *dst = b64_decode(b64, length > (size_t) INT32_MAX ? INT32_MAX : (int) length, size);

	FileData *fd = nullptr;
	try
	{
		fd = new FileData((uint64_t) size, filename);
	}
	catch (...)
	{
		delete[] dst;
		throw;
	}

	if (size > 0)
		memcpy(fd->getData(), dst, (size_t) size);
	delete[] dst;
	return fd;
}

const char *Filesystem::getWorkingDirectory()
{
	if (workingDirectory.empty())
	{
		char cwd[1024];
		if (getcwd(cwd, sizeof(cwd)) != nullptr)
			workingDirectory = cwd;
	}

	return workingDirectory.c_str();
}

std::string Filesystem::getUserDirectory()
{
	static const std::string userDir = normalize(ios::getHomeDirectory());
	return userDir;
}

std::string Filesystem::getAppdataDirectory()
{
	if (appdataDirectory.empty())
		appdataDirectory = normalize(ios::getAppdataDirectory());
	return appdataDirectory;
}

const char *Filesystem::getSaveDirectory()
{
	return saveDirectory.c_str();
}

std::string Filesystem::getSourceBaseDirectory() const
{
	if (source.empty())
		return std::string();
	return getBaseDirectory(source);
}

std::string Filesystem::getRealDirectory(const char *filename) const
{
	if (!PHYSFS_isInit())
		throw Exception("PhysFS is not initialized.");

	const char *dir = PHYSFS_getRealDir(filename);
	if (dir == nullptr)
		throw Exception("File does not exist.");

	return std::string(dir);
}

bool Filesystem::exists(const char *filepath) const
{
	if (!PHYSFS_isInit())
		return false;
	return PHYSFS_exists(filepath) != 0;
}

bool Filesystem::isDirectory(const char *dir) const
{
	if (!PHYSFS_isInit())
		return false;
	PHYSFS_Stat stat;
	if (!PHYSFS_stat(dir, &stat))
		return false;
	return stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

bool Filesystem::isFile(const char *file) const
{
	if (!PHYSFS_isInit())
		return false;
	return exists(file) && !isDirectory(file);
}

bool Filesystem::isSymlink(const char *filename) const
{
	if (!PHYSFS_isInit())
		return false;
	PHYSFS_Stat stat;
	if (!PHYSFS_stat(filename, &stat))
		return false;
	return stat.filetype == PHYSFS_FILETYPE_SYMLINK;
}

bool Filesystem::createDirectory(const char *dir)
{
	if (!PHYSFS_isInit())
		return false;

	if (PHYSFS_getWriteDir() == nullptr && !setupWriteDirectory())
		return false;

	return PHYSFS_mkdir(dir) != 0;
}

bool Filesystem::remove(const char *file)
{
	if (!PHYSFS_isInit())
		return false;

	if (PHYSFS_getWriteDir() == nullptr && !setupWriteDirectory())
		return false;

	return PHYSFS_delete(file) != 0;
}

FileData *Filesystem::read(const char *filename, int64_t size) const
{
	StrongRef<filesystem::File> file = temporaryFile(this, filename);
	file->open(filesystem::File::MODE_READ);
	return file->read(size);
}

void Filesystem::write(const char *filename, const void *data, int64_t size) const
{
	// Checked before the open, which would empty the file already.
	if (size < 0)
		throw Exception("Invalid write size.");

	StrongRef<filesystem::File> file = temporaryFile(this, filename);
	file->open(filesystem::File::MODE_WRITE);
	if (!file->write(data, size))
		throw Exception("Data could not be written.");
}

void Filesystem::append(const char *filename, const void *data, int64_t size) const
{
	// Checked before the open, which would empty the file already.
	if (size < 0)
		throw Exception("Invalid write size.");

	StrongRef<filesystem::File> file = temporaryFile(this, filename);
	file->open(filesystem::File::MODE_APPEND);
	if (!file->write(data, size))
		throw Exception("Data could not be written.");
}

void Filesystem::getDirectoryItems(const char *dir, std::vector<std::string> &items)
{
	if (!PHYSFS_isInit())
		return;

	char **list = PHYSFS_enumerateFiles(dir);
	if (list == nullptr)
		return;

	for (char **i = list; *i != nullptr; i++)
		items.push_back(*i);

	PHYSFS_freeList(list);
}

int64_t Filesystem::getLastModified(const char *filename) const
{
	if (!PHYSFS_isInit())
		return -1;

	PHYSFS_Stat stat;
	if (!PHYSFS_stat(filename, &stat) || stat.modtime == -1)
		throw Exception("Could not determine file modification date.");

	return (int64_t) stat.modtime;
}

int64_t Filesystem::getSize(const char *filename) const
{
	StrongRef<filesystem::File> file = temporaryFile(this, filename);
	return file->getSize();
}

void Filesystem::setSymlinksEnabled(bool enable)
{
	if (!PHYSFS_isInit())
		return;

	// PhysicsFS 2.1 keeps links permitted.
	if (!enable)
	{
		PHYSFS_Version version = {};
		PHYSFS_getLinkedVersion(&version);
		if (version.major == 2 && version.minor == 1)
			return;
	}

	PHYSFS_permitSymbolicLinks(enable);
}

bool Filesystem::areSymlinksEnabled() const
{
	if (!PHYSFS_isInit())
		return false;
	return PHYSFS_symbolicLinksPermitted() != 0;
}

std::vector<std::string> &Filesystem::getRequirePath()
{
	return requirePath;
}

void Filesystem::allowMountingForPath(const std::string &path)
{
	if (std::find(mountablePaths.begin(), mountablePaths.end(), path) == mountablePaths.end())
		mountablePaths.push_back(path);
}

} // physfs
} // filesystem
} // dido
