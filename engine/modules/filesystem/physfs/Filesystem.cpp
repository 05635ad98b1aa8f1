#include "Filesystem.h"
#include "File.h"
#include "modules/filesystem/archives.h"
#include "modules/filesystem/b64.h"
#include "modules/filesystem/paths.h"
#include "modules/filesystem/replacing.h"
#include "common/Exception.h"
#include "common/StrongRef.h"
#include "common/assertion.h"
#include "foundation/directories.h"

#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dido
{
namespace filesystem
{
namespace physfs
{

namespace
{

// PhysicsFS is de-initialised when the last module that initialised it goes,
// never under another module's feet. Guarded by the settings lock.
int physfsUsers = 0;

typedef thread::Lock Locked;

std::vector<std::string> defaultRequirePath()
{
	return {"?.lua", "?/init.lua"};
}

// Every archive reaches PhysicsFS through here: one whose directory would
// have it recurse or grind is refused first; why is set to the reason.
bool mountArchive(const std::string &path, const char *mountpoint, bool appendToPath, std::string *why = nullptr)
{
	std::string refusal = checkArchive(path);
	if (refusal.empty())
	{
		getLastError();
		if (PHYSFS_mount(path.c_str(), mountpoint, appendToPath) != 0)
			return true;
		// A file that passed the check and is still refused (a zip end record
		// on some other file) is told apart from a path with nothing there.
		struct stat st;
		const char *err = getLastError();
		if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
			refusal = std::string("it could not be read as a zip archive (") + (err != nullptr ? err : "unknown error") + ")";
	}
	if (why != nullptr)
		*why = refusal;
	return false;
}

// Games come as zips or folders. PhysicsFS's readers of other formats (ISO
// images, 7z, group and pack files) walk whatever their directories say,
// loops and all, so they are dropped and no path ever reaches them; folders
// have a reader of their own, outside this list.
void keepOnlyZipReader()
{
	std::vector<std::string> others;
	// The list changes as readers go: copied first.
	for (const PHYSFS_ArchiveInfo **i = PHYSFS_supportedArchiveTypes(); i != nullptr && *i != nullptr; i++)
	{
		if (strcmp((*i)->extension, "ZIP") != 0)
			others.push_back((*i)->extension);
	}
	for (const std::string &extension : others)
	{
		bool dropped = PHYSFS_deregisterArchiver(extension.c_str()) != 0;
		DIDO_ASSERT(dropped, "nothing is mounted yet");
		(void) dropped;
	}
}

// Owns a new File for the length of a call.
StrongRef<filesystem::File> temporaryFile(const Filesystem *fs, const char *filename)
{
	return adopt(fs->newFile(filename));
}

} // anonymous

thread::Mutex &settingsLock()
{
	// Never freed: a module or File released late at exit may still lock it.
	static thread::Mutex *m = thread::newMutex();
	return *m;
}

std::string getRealDirectoryOf(const char *name)
{
	Locked lock(settingsLock());
	const char *dir = PHYSFS_isInit() ? PHYSFS_getRealDir(name) : nullptr;
	return dir != nullptr ? std::string(dir) : std::string();
}

Filesystem::Filesystem()
	: fused(false)
	, fusedSet(false)
	, requirePath(defaultRequirePath())
	, holdsPhysfs(false)
	, initCycle(0)
{
}

Filesystem::~Filesystem()
{
	Locked lock(settingsLock());
	if (holdsPhysfs && --physfsUsers == 0 && PHYSFS_isInit())
		PHYSFS_deinit();
}

const char *Filesystem::getName() const
{
	return "dido.filesystem.physfs";
}

void Filesystem::init(const char *arg0)
{
	Locked lock(settingsLock());
	uint64_t cycle = Module::getBootCycle();

	if (PHYSFS_isInit())
	{
		// Called again in the same boot cycle: the game's source and saves stay.
		if (holdsPhysfs && initCycle == cycle)
			return;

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
		keepOnlyZipReader();
	}

	initCycle = cycle;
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
	Locked lock(settingsLock());
	if (fusedSet)
		return;
	fused = fusedVal;
	fusedSet = true;
}

bool Filesystem::isFused() const
{
	Locked lock(settingsLock());
	return isFusedLocked();
}

bool Filesystem::isFusedLocked() const
{
	DIDO_ASSERT(thread::heldByCaller(settingsLock()), "the settings lock is held");
	return fusedSet && fused;
}

bool Filesystem::setIdentity(const char *ident, bool appendToPath)
{
	Locked lock(settingsLock());

	if (!PHYSFS_isInit())
		return false;

	// The identity becomes a folder name in the real save path.
	if (ident == nullptr || !isValidIdentity(ident))
		return false;

	std::string old = saveDirectory;

	identity = ident;
	saveRelative = std::string("DIDO/") + identity;

	if (fused)
		saveDirectory = normalize(getAppdataDirectoryLocked() + "/" + identity);
	else
		saveDirectory = normalize(getAppdataDirectoryLocked() + "/" + saveRelative);

	// Earlier save directories leave the search path.
	if (!old.empty())
		PHYSFS_unmount(old.c_str());

	// The folder may not exist yet.
	mountArchive(saveDirectory, nullptr, appendToPath);
	// Saves a killed process cut short, in whichever folder they were.
	removeStaleReplacementsBelow(saveDirectory);

	// The next write sets the write directory up for this identity.
	PHYSFS_setWriteDir(nullptr);

	return true;
}

std::string Filesystem::getIdentity() const
{
	Locked lock(settingsLock());
	return identity;
}

bool Filesystem::setSource(const char *path)
{
	Locked lock(settingsLock());

	if (!PHYSFS_isInit())
		return false;

	// Once per module.
	if (!source.empty())
		return false;

	std::string why;
	if (!mountArchive(path, nullptr, true, &why))
	{
		// The executable holds a game only when one was appended to it: for it,
		// being no zip means no game there.
		if (!why.empty() && !(why == NOT_A_ZIP && path == getExecutablePath()))
			throw Exception("Could not mount %s: %s.", path, why.c_str());
		return false;
	}

	source = path;
	return true;
}

std::string Filesystem::getSource() const
{
	Locked lock(settingsLock());
	return source;
}

bool Filesystem::setupWriteDirectory()
{
	// Held from the first step to the last: while it runs the write directory
	// points at a parent folder, where no other thread may open a file.
	Locked lock(settingsLock());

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
	if (!mountArchive(saveDirectory, nullptr, false))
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
	if (isFusedLocked() && path == getSourceBaseDirectoryLocked())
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

bool Filesystem::mount(const char *archive, const char *mountpoint, bool appendToPath, std::string *why)
{
	Locked lock(settingsLock());

	if (archive == nullptr || !PHYSFS_isInit())
		return false;

	std::string realPath = getMountPath(archive, true);
	if (realPath.empty())
		return false;

	std::string refusal;
	if (mountArchive(realPath, mountpoint, appendToPath, &refusal))
		return true;
	if (why != nullptr && !refusal.empty())
		*why = "Could not mount " + realPath + ": " + refusal + ".";
	return false;
}

bool Filesystem::unmount(const char *archive)
{
	Locked lock(settingsLock());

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

std::string Filesystem::getWorkingDirectory()
{
	Locked lock(settingsLock());

	if (workingDirectory.empty())
	{
		char cwd[1024];
		if (getcwd(cwd, sizeof(cwd)) != nullptr)
			workingDirectory = cwd;
	}

	return workingDirectory;
}

std::string Filesystem::getUserDirectory()
{
	// Never destroyed: Lua threads may still ask while the process exits.
	static const std::string *userDir = new std::string(normalize(ios::getHomeDirectory()));
	return *userDir;
}

std::string Filesystem::getAppdataDirectory()
{
	Locked lock(settingsLock());
	return getAppdataDirectoryLocked();
}

std::string Filesystem::getAppdataDirectoryLocked()
{
	DIDO_ASSERT(thread::heldByCaller(settingsLock()), "the settings lock is held");
	if (appdataDirectory.empty())
		appdataDirectory = normalize(ios::getAppdataDirectory());
	return appdataDirectory;
}

std::string Filesystem::getSaveDirectory()
{
	Locked lock(settingsLock());
	return saveDirectory;
}

std::string Filesystem::getSourceBaseDirectory() const
{
	Locked lock(settingsLock());
	return getSourceBaseDirectoryLocked();
}

std::string Filesystem::getSourceBaseDirectoryLocked() const
{
	DIDO_ASSERT(thread::heldByCaller(settingsLock()), "the settings lock is held");
	if (source.empty())
		return std::string();
	return getBaseDirectory(source);
}

std::string Filesystem::getRealDirectory(const char *filename) const
{
	if (!PHYSFS_isInit())
		throw Exception("PhysFS is not initialized.");

	std::string dir = getRealDirectoryOf(filename);
	if (dir.empty())
		throw Exception("File does not exist.");

	return dir;
}

bool Filesystem::exists(const char *filepath) const
{
	Locked lock(settingsLock());
	if (!PHYSFS_isInit())
		return false;
	return PHYSFS_exists(filepath) != 0;
}

bool Filesystem::isDirectory(const char *dir) const
{
	Locked lock(settingsLock());
	if (!PHYSFS_isInit())
		return false;
	PHYSFS_Stat stat;
	if (!PHYSFS_stat(dir, &stat))
		return false;
	return stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

bool Filesystem::isFile(const char *file) const
{
	Locked lock(settingsLock());
	if (!PHYSFS_isInit())
		return false;
	return exists(file) && !isDirectory(file);
}

bool Filesystem::isSymlink(const char *filename) const
{
	Locked lock(settingsLock());
	if (!PHYSFS_isInit())
		return false;
	PHYSFS_Stat stat;
	if (!PHYSFS_stat(filename, &stat))
		return false;
	return stat.filetype == PHYSFS_FILETYPE_SYMLINK;
}

bool Filesystem::createDirectory(const char *dir)
{
	// PHYSFS_mkdir works in the write directory, which must not move meanwhile.
	Locked lock(settingsLock());

	if (!PHYSFS_isInit())
		return false;

	if (PHYSFS_getWriteDir() == nullptr && !setupWriteDirectory())
		return false;

	if (passesThroughLink(PHYSFS_getWriteDir(), dir, false))
		return false;

	return PHYSFS_mkdir(dir) != 0;
}

bool Filesystem::remove(const char *file)
{
	Locked lock(settingsLock());

	if (!PHYSFS_isInit())
		return false;

	if (PHYSFS_getWriteDir() == nullptr && !setupWriteDirectory())
		return false;

	if (passesThroughLink(PHYSFS_getWriteDir(), file, true))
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

	// The old contents stay unless every byte is written and the file closes.
	StrongRef<filesystem::File> file = temporaryFile(this, filename);
	file->open(filesystem::File::MODE_WRITE);
	if (!file->write(data, size) || !file->close())
		throw Exception("Data could not be written.");
}

void Filesystem::append(const char *filename, const void *data, int64_t size) const
{
	// Checked before the open, which would empty the file already.
	if (size < 0)
		throw Exception("Invalid write size.");

	bool existed = exists(filename);
	StrongRef<filesystem::File> file = temporaryFile(this, filename);
	file->open(filesystem::File::MODE_APPEND);
	bool written = file->write(data, size);
	if (!file->close() || !written)
	{
		// The open made the file: a failed append leaves none, unless
		// another handle has written to it since.
		Locked lock(settingsLock());
		PHYSFS_Stat made;
		if (!existed && PHYSFS_stat(filename, &made) && made.filesize == 0)
			PHYSFS_delete(filename);
		throw Exception("Data could not be written.");
	}
}

void Filesystem::getDirectoryItems(const char *dir, std::vector<std::string> &items)
{
	Locked lock(settingsLock());
	if (!PHYSFS_isInit())
		return;

	char **list = PHYSFS_enumerateFiles(dir);
	if (list == nullptr)
		return;

	// A File replacing a file writes under a name of its own, never listed.
	for (char **i = list; *i != nullptr; i++)
	{
		if (!isReplacementName(*i))
			items.push_back(*i);
	}

	PHYSFS_freeList(list);
}

int64_t Filesystem::getLastModified(const char *filename) const
{
	Locked lock(settingsLock());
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
	Locked lock(settingsLock());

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

	// PhysicsFS reads this flag without its lock, at several points of one
	// call: every use of a path holds the settings lock, so none sees it
	// switch halfway. Left alone unless it changes.
	if ((PHYSFS_symbolicLinksPermitted() != 0) != enable)
		PHYSFS_permitSymbolicLinks(enable);
}

bool Filesystem::areSymlinksEnabled() const
{
	Locked lock(settingsLock());
	if (!PHYSFS_isInit())
		return false;
	return PHYSFS_symbolicLinksPermitted() != 0;
}

std::vector<std::string> Filesystem::getRequirePath() const
{
	Locked lock(settingsLock());
	return requirePath;
}

void Filesystem::setRequirePath(const std::vector<std::string> &paths)
{
	Locked lock(settingsLock());
	requirePath = paths;
}

void Filesystem::allowMountingForPath(const std::string &path)
{
	Locked lock(settingsLock());
	if (std::find(mountablePaths.begin(), mountablePaths.end(), path) == mountablePaths.end())
		mountablePaths.push_back(path);
}

} // physfs
} // filesystem
} // dido
