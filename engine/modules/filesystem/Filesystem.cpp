/*
 * Supplies the parts of the virtual filesystem shared by its back ends, and chooses the back end
 * from a table. The order of that table matters: create offers it to startFirstBackend, while a
 * file made without a module comes from its first entry.
 */
#include "Filesystem.h"
#include "physfs/Filesystem.h"
#include "physfs/File.h"
#include "common/backends.h"
#include "foundation/directories.h"

#include <sys/stat.h>

namespace dido
{
namespace filesystem
{

Filesystem::Filesystem()
	: androidSaveExternal(false)
{
}

Filesystem::~Filesystem()
{
}

void Filesystem::setAndroidSaveExternal(bool useExternal)
{
	androidSaveExternal = useExternal;
}

bool Filesystem::isAndroidSaveExternal() const
{
	return androidSaveExternal;
}

bool Filesystem::isRealDirectory(const std::string &path) const
{
	// stat follows symbolic links, so a link to a directory counts as one; a path that cannot be
	// examined gives false.
	struct stat buf;
	if (stat(path.c_str(), &buf) != 0)
		return false;
	return S_ISDIR(buf.st_mode);
}

std::string Filesystem::getExecutablePath() const
{
	return ios::getExecutablePath();
}

bool hack_setupWriteDirectory()
{
	Filesystem *fs = Module::getInstance<Filesystem>(Module::MODULE_FILESYSTEM);
	return fs != nullptr && fs->setupWriteDirectory();
}

namespace
{

// Each back end with its own files.
struct FilesystemBackend
{
	const char *name;
	Filesystem *(*create)();
	File *(*newFile)(const char *filename);
};

const FilesystemBackend backends[] = {
	{"physfs", newInstance<physfs::Filesystem, Filesystem>, [](const char *filename) -> File * { return new physfs::File(filename); }},
};

} // anonymous

Filesystem *Filesystem::create()
{
	return startFirstBackend("filesystem", backends);
}

File *Filesystem::newFileWithoutModule(const char *filename)
{
	// Only constructs the File, without starting a back end; the caller owns the new object.
	return backends[0].newFile(filename);
}

} // filesystem
} // dido
