#pragma once

#include "modules/filesystem/Filesystem.h"

#include "common/threads.h"

#include <cstdint>
#include <string>

namespace dido
{
namespace filesystem
{
namespace physfs
{

// The one lock over the module's settings and PhysicsFS's search and write
// paths. It is process-wide, as PhysicsFS is; the write-folder set-up locks it
// again inside a File's open for writing (the mutex is recursive). File
// contents are read and written outside it.
thread::Mutex &settingsLock();

// PHYSFS_getRealDir copied under the lock (an unmount frees PhysicsFS's text);
// empty when no search-path element holds the name.
std::string getRealDirectoryOf(const char *name);

class Filesystem : public filesystem::Filesystem
{
public:
	Filesystem();
	virtual ~Filesystem();

	const char *getName() const override;

	void init(const char *arg0) override;

	void setFused(bool fused) override;
	bool isFused() const override;

	bool setupWriteDirectory() override;

	bool setIdentity(const char *name, bool appendToPath = false) override;
	std::string getIdentity() const override;

	bool setSource(const char *source) override;
	std::string getSource() const override;

	bool mount(const char *archive, const char *mountpoint, bool appendToPath = false, std::string *why = nullptr) override;
	bool unmount(const char *archive) override;

	File *newFile(const char *filename) const override;
	FileData *newFileData(void *data, unsigned int size, const char *filename) const override;
	FileData *newFileData(const char *b64, const char *filename) const override;

	std::string getWorkingDirectory() override;
	std::string getUserDirectory() override;
	std::string getAppdataDirectory() override;
	std::string getSaveDirectory() override;
	std::string getSourceBaseDirectory() const override;
	std::string getRealDirectory(const char *filename) const override;

	bool exists(const char *filepath) const override;
	bool isDirectory(const char *dir) const override;
	bool isFile(const char *file) const override;
	bool isSymlink(const char *filename) const override;

	bool createDirectory(const char *dir) override;
	bool remove(const char *file) override;

	FileData *read(const char *filename, int64_t size = -1) const override;
	void write(const char *filename, const void *data, int64_t size) const override;
	void append(const char *filename, const void *data, int64_t size) const override;

	void getDirectoryItems(const char *dir, std::vector<std::string> &items) override;

	int64_t getLastModified(const char *filename) const override;
	int64_t getSize(const char *filename) const override;

	void setSymlinksEnabled(bool enable) override;
	bool areSymlinksEnabled() const override;

	std::vector<std::string> getRequirePath() const override;
	void setRequirePath(const std::vector<std::string> &paths) override;

	void allowMountingForPath(const std::string &path) override;

private:
	// The real path mount and unmount hand to PhysicsFS; empty when refused.
	std::string getMountPath(const char *archive, bool refuseSource) const;
	// Unmounts what this module mounted in the last boot cycle and forgets its settings.
	void resetCycle();
	// These expect the settings lock held.
	bool isFusedLocked() const;
	std::string getAppdataDirectoryLocked();
	std::string getSourceBaseDirectoryLocked() const;

	std::string workingDirectory;
	std::string appdataDirectory;
	std::string identity;
	std::string saveRelative;
	std::string saveDirectory;
	std::string source;

	bool fused;
	bool fusedSet;

	std::vector<std::string> requirePath;
	std::vector<std::string> mountablePaths;

	// This module holds a share of the PhysicsFS initialisation.
	bool holdsPhysfs;
	// The boot cycle of the last init: a later init in the same cycle keeps everything.
	uint64_t initCycle;
};

} // physfs
} // filesystem
} // dido
