#pragma once

#include "common/Module.h"
#include "File.h"
#include "FileData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dido
{
namespace filesystem
{

// The engine's one virtual filesystem: the game source, the save directory of
// the current identity and any further mounts, read as one search path; every
// write goes to the save directory, which is made on demand.
// Back end: physfs (PhysicsFS). Depends on the platform's directories (foundation/directories.h).
// Every operation may be called from any thread: settings are read as copies.
class Filesystem : public Module
{
public:
	// The one creation point: the first of the module's back ends that starts.
	static Filesystem *create();
	// A file named while no module is loaded, from the first back end.
	static File *newFileWithoutModule(const char *filename);

	Filesystem();
	virtual ~Filesystem();

	ModuleType getModuleType() const override { return MODULE_FILESYSTEM; }

	virtual void init(const char *arg0) = 0;

	virtual void setFused(bool fused) = 0;
	virtual bool isFused() const = 0;

	// Points the write directory at the save directory, creating it.
	virtual bool setupWriteDirectory() = 0;

	// Kept for scripts; it changes nothing on this platform.
	virtual void setAndroidSaveExternal(bool useExternal);
	virtual bool isAndroidSaveExternal() const;

	virtual bool setIdentity(const char *name, bool appendToPath = false) = 0;
	virtual std::string getIdentity() const = 0;

	// false when it cannot be mounted; throws, with the reason, for an
	// archive refused for what its directory holds (archives.h).
	virtual bool setSource(const char *source) = 0;
	virtual std::string getSource() const = 0;

	// why, when given, gets the message for an archive refused for what it
	// holds or for what PhysicsFS could not read in it.
	virtual bool mount(const char *archive, const char *mountpoint, bool appendToPath = false, std::string *why = nullptr) = 0;
	virtual bool unmount(const char *archive) = 0;

	// A new closed File for a virtual path; the caller owns the reference.
	virtual File *newFile(const char *filename) const = 0;
	virtual FileData *newFileData(void *data, unsigned int size, const char *filename) const = 0;
	virtual FileData *newFileData(const char *b64, const char *filename) const = 0;

	virtual std::string getWorkingDirectory() = 0;
	virtual std::string getUserDirectory() = 0;
	virtual std::string getAppdataDirectory() = 0;
	virtual std::string getSaveDirectory() = 0;
	virtual std::string getSourceBaseDirectory() const = 0;
	virtual std::string getRealDirectory(const char *filename) const = 0;

	virtual bool exists(const char *filepath) const = 0;
	virtual bool isDirectory(const char *dir) const = 0;
	virtual bool isFile(const char *file) const = 0;
	virtual bool isSymlink(const char *filename) const = 0;

	virtual bool createDirectory(const char *dir) = 0;
	virtual bool remove(const char *file) = 0;

	virtual FileData *read(const char *filename, int64_t size = -1) const = 0;
	virtual void write(const char *filename, const void *data, int64_t size) const = 0;
	virtual void append(const char *filename, const void *data, int64_t size) const = 0;

	virtual void getDirectoryItems(const char *dir, std::vector<std::string> &items) = 0;

	virtual int64_t getLastModified(const char *filename) const = 0;
	virtual int64_t getSize(const char *filename) const = 0;

	virtual void setSymlinksEnabled(bool enable) = 0;
	virtual bool areSymlinksEnabled() const = 0;

	virtual std::vector<std::string> getRequirePath() const = 0;
	virtual void setRequirePath(const std::vector<std::string> &paths) = 0;

	// Lets mount and unmount take this real path as it stands (a dropped folder).
	virtual void allowMountingForPath(const std::string &path) = 0;

	// A real platform path that is a directory; PhysicsFS is not asked.
	virtual bool isRealDirectory(const std::string &path) const;

	virtual std::string getExecutablePath() const;

private:
	bool androidSaveExternal;
};

// The live module's setupWriteDirectory, for File opens that write; false
// when no filesystem module exists.
bool hack_setupWriteDirectory();

} // filesystem
} // dido
