#include "Filesystem.h"
#include "ios.h"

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

} // filesystem
} // dido
