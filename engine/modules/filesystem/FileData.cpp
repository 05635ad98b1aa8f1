/*
 * Holds a block of bytes with its file name and the extension cut from that name. The block comes
 * either from new[] in the public constructor or from malloc through adopt, and fromMalloc records
 * which, so that the destructor frees it the matching way.
 */
#include "FileData.h"
#include "common/Exception.h"

#include <cstdlib>
#include <new>

namespace dido
{
namespace filesystem
{

FileData::FileData(uint64_t size, const std::string &filename)
	: data(nullptr)
	, size(size)
	, filename(filename)
{
	// Catches a size that size_t cannot hold: where that is 32 bits wide, 4294967296 would turn
	// into 0 and allocate almost nothing.
	if ((uint64_t) (size_t) size != size)
		throw Exception("Out of memory.");
	data = new (std::nothrow) char[(size_t) size];
	if (data == nullptr)
		throw Exception("Out of memory.");

	size_t dot = filename.rfind('.');
	if (dot != std::string::npos)
		extension = filename.substr(dot + 1);
}

FileData::FileData(char *bytes, uint64_t size, const std::string &filename)
	: data(bytes)
	, size(size)
	, filename(filename)
	, fromMalloc(true)
{
	size_t dot = filename.rfind('.');
	if (dot != std::string::npos)
		extension = filename.substr(dot + 1);
}

FileData *FileData::adopt(void *bytes, uint64_t size, const std::string &filename)
{
	// A constructor that throws never gets its destructor run, so the bytes are freed here: the
	// caller has given them up whether or not adopt succeeds.
	try
	{
		return new FileData((char *) bytes, size, filename);
	}
	catch (...)
	{
		::free(bytes);
		throw;
	}
}

FileData::~FileData()
{
	if (fromMalloc)
		::free(data);
	else
		delete[] data;
}

void *FileData::getData() const
{
	return data;
}

size_t FileData::getSize() const
{
	return (size_t) size;
}

const std::string &FileData::getFilename() const
{
	return filename;
}

const std::string &FileData::getExtension() const
{
	return extension;
}

bool FileData::getConstant(const char *in, Decoder &out)
{
	return decoders.find(in, out);
}

bool FileData::getConstant(Decoder in, const char *&out)
{
	return decoders.find(in, out);
}

StringMap<FileData::Decoder, FileData::DECODER_MAX_ENUM>::Entry FileData::decoderEntries[] = {
	{"file", DECODER_FILE},
	{"base64", DECODER_BASE64},
};

StringMap<FileData::Decoder, FileData::DECODER_MAX_ENUM> FileData::decoders(FileData::decoderEntries, sizeof(FileData::decoderEntries) / sizeof(FileData::decoderEntries[0]));

} // filesystem
} // dido
