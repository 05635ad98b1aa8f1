#pragma once

#include <cstdint>
#include <string>

namespace dido
{
namespace filesystem
{

// What a zip archive may hold before PhysicsFS is let near it. PhysicsFS
// follows a chain of links by recursion, and its time to mount grows with the
// square of the files and folders it files; a game never comes near these.
struct ArchiveLimits
{
	// Files and folders, those only implied by paths included: twice what a
	// zip without its 64-bit extension can list.
	static constexpr uint64_t MAX_NODES = 131072;
	// Folders a path may lie within.
	static constexpr int MAX_DEPTH = 64;
	// Symbolic links, so also the longest chain of them.
	static constexpr uint64_t MAX_SYMLINKS = 256;
	// The bytes of every distinct path, which PhysicsFS keeps each in full.
	static constexpr uint64_t MAX_PATH_BYTES = 64u << 20;
};

// Why a file that is not a zip archive is not mounted: games come as zips or
// folders, and PhysicsFS is left only its zip reader.
extern const char NOT_A_ZIP[];

// Reads the central directory of the zip archive at the real path and returns
// why it must not be mounted (NOT_A_ZIP for a file without one), or "" when it
// may be, and for anything that is not a file (a folder, a missing path).
std::string checkArchive(const std::string &path);

} // filesystem
} // dido
