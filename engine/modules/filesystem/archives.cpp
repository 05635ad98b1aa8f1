#include "archives.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cctype>
#include <unordered_map>
#include <vector>

#include <utf8cpp/utf8.h>

namespace dido
{
namespace filesystem
{

const char NOT_A_ZIP[] = "it is not a zip archive";

namespace
{

const uint32_t END_SIG = 0x06054b50;
const uint32_t ZIP64_LOCATOR_SIG = 0x07064b50;
const uint32_t ZIP64_END_SIG = 0x06064b50;
const uint32_t ENTRY_SIG = 0x02014b50;
const size_t END_SIZE = 22;
const size_t MAX_COMMENT = 65535;
// The file type in the Unix mode an entry's external attributes carry.
const uint32_t UNIX_TYPE_MASK = 0170000;
const uint32_t UNIX_SYMLINK = 0120000;


struct FileCloser
{
	void operator()(FILE *f) const { fclose(f); }
};

uint64_t little(const unsigned char *p, int bytes)
{
	uint64_t v = 0;
	for (int i = bytes - 1; i >= 0; i--)
		v = (v << 8) | p[i];
	return v;
}

bool readAt(FILE *f, uint64_t pos, unsigned char *buf, size_t size)
{
	return fseeko(f, (off_t) pos, SEEK_SET) == 0 && fread(buf, 1, size, f) == size;
}

// PhysicsFS reads a '\' made on some hosts as '/': both count as separators.
bool isSeparator(char c)
{
	return c == '/' || c == '\\';
}

// Where the central directory ends (the record that describes it), and what
// that record says of it; PhysicsFS finds both the same way.
struct Directory
{
	uint64_t end = 0;
	uint64_t size = 0;
	uint64_t entries = 0;
};

// false when the file holds no end record; lost is set when its 64-bit record
// cannot be found where its locator says.
bool findDirectory(FILE *f, uint64_t fileSize, Directory &dir, bool &lost)
{
	size_t tail = (size_t) std::min<uint64_t>(fileSize, MAX_COMMENT + END_SIZE);
	std::vector<unsigned char> buf(tail);
	if (!readAt(f, fileSize - tail, buf.data(), tail))
		return false;

	// The last record in the file counts, as for PhysicsFS.
	size_t i = tail - END_SIZE + 1;
	do
	{
		if (i-- == 0)
			return false;
	} while (little(&buf[i], 4) != END_SIG);

	uint64_t endPos = fileSize - tail + i;
	const unsigned char *rec = &buf[i];
	dir.end = endPos;
	dir.entries = std::max(little(rec + 8, 2), little(rec + 10, 2));
	dir.size = little(rec + 12, 4);

	// A 64-bit record, when its locator sits just before: at the offset the
	// locator gives, or where a version 1 or 2 record would start before it.
	unsigned char loc[20];
	if (endPos < 20 || !readAt(f, endPos - 20, loc, 20) || little(loc, 4) != ZIP64_LOCATOR_SIG)
		return true;

	uint64_t locPos = endPos - 20;
	uint64_t candidates[] = {little(loc + 8, 8), locPos - 56, locPos - 84};
	for (uint64_t pos : candidates)
	{
		unsigned char z[56];
		if (pos > locPos || locPos - pos < 56 || !readAt(f, pos, z, 56) || little(z, 4) != ZIP64_END_SIG)
			continue;
		dir.end = pos;
		dir.entries = std::max(little(z + 24, 8), little(z + 32, 8));
		dir.size = little(z + 40, 8);
		return true;
	}

	lost = true;
	return true;
}

// An entry's name as a refusal shows it: quoted, control bytes and bytes
// that are not UTF-8 escaped, a long one cut on a character's boundary.
std::string shown(const std::string &name)
{
	const size_t MAX_SHOWN = 100;
	std::string out = "\"";
	auto it = name.begin();
	size_t taken = 0;
	while (it != name.end())
	{
		unsigned char c = (unsigned char) *it;
		auto next = it + 1;
		bool character = c >= 0x20 && c != 0x7f;
		if (c >= 0x80)
		{
			next = it;
			try
			{
				utf8::next(next, name.end());
			}
			catch (const utf8::exception &)
			{
				next = it + 1;
				character = false;
			}
		}
		size_t length = character ? (size_t) (next - it) : 1;
		if (taken + length > MAX_SHOWN)
			break;
		if (character)
			out.append(it, next);
		else
		{
			char hex[8];
			snprintf(hex, sizeof(hex), "\\x%02x", c);
			out += hex;
		}
		taken += length;
		it = next;
	}
	if (it != name.end())
		out += "...";
	return out + "\"";
}

// Whether a name names a place inside the archive, as any tool writes one:
// relative, no drive, every part a real name. PhysicsFS files the others as
// they stand (an empty name, ".", ".." and "a/" listed as folders), which a
// game walking its folders never gets out of.
bool isRelativeName(const std::string &name)
{
	if (name.empty() || isSeparator(name[0]) || name.find('\0') != std::string::npos)
		return false;
	if (name.size() >= 2 && name[1] == ':' && isalpha((unsigned char) name[0]))
		return false;
	size_t start = 0;
	while (start <= name.size())
	{
		size_t end = start;
		while (end < name.size() && !isSeparator(name[end]))
			end++;
		size_t length = end - start;
		if (length == 0 || (length == 1 && name[start] == '.') || (length == 2 && name.compare(start, 2, "..") == 0))
			return false;
		start = end + 1;
	}
	return true;
}

// What a path stands for once filed: a folder only implied by deeper paths,
// or an entry of the archive's own.
enum Node : unsigned char
{
	NODE_IMPLIED,
	NODE_FOLDER,
	NODE_FILE,
};

} // anonymous

// Whether a directory entry's sizes can be true: a stored entry holds as
// many bytes as it says it does (twelve more when encrypted), and no entry's
// data runs into the directory. 64-bit sizes come from the entry's extra field.
bool sizesAgree(const unsigned char *h, const std::vector<unsigned char> &extra, uint64_t dirStart)
{
	const uint64_t FULL = 0xFFFFFFFFu;
	uint64_t method = little(h + 10, 2);
	uint64_t flags = little(h + 8, 2);
	uint64_t compressed = little(h + 20, 4);
	uint64_t size = little(h + 24, 4);
	uint64_t offset = little(h + 42, 4);

	for (size_t at = 0; at + 4 <= extra.size();)
	{
		uint64_t id = little(&extra[at], 2), length = little(&extra[at + 2], 2);
		if (at + 4 + length > extra.size())
			break;
		if (id == 0x0001)
		{
			// Only the fields whose 32-bit value is full are there, in this order.
			const unsigned char *p = &extra[at + 4], *end = p + length;
			for (uint64_t *field : {&size, &compressed, &offset})
			{
				if (*field != FULL)
					continue;
				if (end - p < 8)
					return false;
				*field = little(p, 8);
				p += 8;
			}
			break;
		}
		at += 4 + length;
	}

	if (method == 0 && compressed != size + ((flags & 1) ? 12 : 0))
		return false;
	return offset <= dirStart && compressed <= dirStart - offset;
}

std::string checkArchive(const std::string &path)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
		return std::string();

	// A file that cannot be opened here cannot be by PhysicsFS either.
	std::unique_ptr<FILE, FileCloser> f(fopen(path.c_str(), "rb"));
	if (!f)
		return std::string();

	// Without an end record it is no zip. Bytes that only look like one (in an
	// executable, say) are left to PhysicsFS's zip reader, which refuses them;
	// only a 64-bit record it might still hunt down is refused here.
	Directory dir;
	bool lost = false;
	if (st.st_size < (off_t) END_SIZE || !findDirectory(f.get(), (uint64_t) st.st_size, dir, lost))
		return NOT_A_ZIP;
	if (lost)
		return "its 64-bit zip directory cannot be found";
	if (dir.size > dir.end)
		return std::string();

	// Refused before a single entry is read.
	if (dir.entries > ArchiveLimits::MAX_NODES)
		return "it holds more than " + std::to_string(ArchiveLimits::MAX_NODES) + " files and folders";

	if (fseeko(f.get(), (off_t) (dir.end - dir.size), SEEK_SET) != 0)
		return std::string();

	// Every distinct path, folders only implied by deeper paths included:
	// what PhysicsFS will file.
	std::unordered_map<std::string, Node> nodes;
	uint64_t pathBytes = 0;
	uint64_t symlinks = 0;
	std::string name;
	std::vector<unsigned char> extra;
	const uint64_t dirStart = dir.end - dir.size;

	for (uint64_t n = 0; n < dir.entries; n++)
	{
		unsigned char h[46];
		if (fread(h, 1, sizeof(h), f.get()) != sizeof(h) || little(h, 4) != ENTRY_SIG)
			return std::string();

		size_t nameLength = (size_t) little(h + 28, 2);
		size_t extraLength = (size_t) little(h + 30, 2);
		long skip = (long) little(h + 32, 2);
		uint32_t mode = (uint32_t) (little(h + 38, 4) >> 16);

		name.resize(nameLength);
		extra.resize(extraLength);
		if ((nameLength > 0 && fread(&name[0], 1, nameLength, f.get()) != nameLength) ||
		    (extraLength > 0 && fread(extra.data(), 1, extraLength, f.get()) != extraLength) ||
		    fseek(f.get(), skip, SEEK_CUR) != 0)
			return std::string();

		// The reader takes a stored entry's size at its word: one that says
		// more than the entry holds would read on into other records.
		if (!sizesAgree(h, extra, dirStart))
			return "it holds an entry whose sizes do not agree (" + shown(name) + ")";

		// Counted whatever the host that made the entry: more links than
		// PhysicsFS sees, never fewer.
		if ((mode & UNIX_TYPE_MASK) == UNIX_SYMLINK && ++symlinks > ArchiveLimits::MAX_SYMLINKS)
			return "it holds more than " + std::to_string(ArchiveLimits::MAX_SYMLINKS) + " symbolic links";

		// A folder's entry ends in a separator.
		bool folder = !name.empty() && isSeparator(name.back());
		std::string raw = name;
		while (!name.empty() && isSeparator(name.back()))
			name.pop_back();
		if (!isRelativeName(name))
			return "it holds an entry whose name is not a relative path (" + shown(raw) + ")";

		if (std::count_if(name.begin(), name.end(), isSeparator) > ArchiveLimits::MAX_DEPTH)
			return "a path in it lies more than " + std::to_string(ArchiveLimits::MAX_DEPTH) + " folders deep";

		// PhysicsFS refuses a name filed twice, but for a folder's own entry
		// after the paths inside it.
		auto filed = nodes.find(name);
		if (filed != nodes.end())
		{
			if (filed->second != NODE_IMPLIED)
				return "it holds two entries named " + shown(name);
			if (!folder)
				return "it holds a file and a folder both named " + shown(name);
			filed->second = NODE_FOLDER;
			continue;
		}

		// A path already filed has its folders filed too.
		std::string node = name;
		Node kind = folder ? NODE_FOLDER : NODE_FILE;
		while (true)
		{
			nodes.emplace(node, kind);
			pathBytes += node.size();
			if (nodes.size() > ArchiveLimits::MAX_NODES)
				return "it holds more than " + std::to_string(ArchiveLimits::MAX_NODES) + " files and folders";
			if (pathBytes > ArchiveLimits::MAX_PATH_BYTES)
				return "its paths take more than " + std::to_string(ArchiveLimits::MAX_PATH_BYTES >> 20) + " MiB";

			size_t sep = node.find_last_of("/\\");
			if (sep == std::string::npos)
				break;
			node.resize(sep);
			kind = NODE_IMPLIED;
			filed = nodes.find(node);
			if (filed != nodes.end())
			{
				if (filed->second == NODE_FILE)
					return "it holds a file and a folder both named " + shown(node);
				break;
			}
		}
	}

	return std::string();
}

} // filesystem
} // dido
