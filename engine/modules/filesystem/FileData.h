#pragma once

#include "common/Data.h"
#include "common/StringMap.h"

#include <cstdint>
#include <string>

namespace dido
{
namespace filesystem
{

// A file's bytes in memory with its name and extension.
class FileData : public Data
{
public:
	enum Decoder
	{
		DECODER_FILE,
		DECODER_BASE64,
		DECODER_MAX_ENUM
	};

	// The bytes are left for the caller to fill through getData.
	FileData(uint64_t size, const std::string &filename);
	virtual ~FileData();

	// Takes over bytes made with malloc (an encoder's output), which it frees:
	// large outputs become FileData without a second copy.
	static FileData *adopt(void *bytes, uint64_t size, const std::string &filename);

	void *getData() const override;
	size_t getSize() const override;

	const std::string &getFilename() const;
	const std::string &getExtension() const;

	static bool getConstant(const char *in, Decoder &out);
	static bool getConstant(Decoder in, const char *&out);

private:
	FileData(char *bytes, uint64_t size, const std::string &filename);

	char *data;
	uint64_t size;
	std::string filename;
	std::string extension;
	bool fromMalloc = false;

	static StringMap<Decoder, DECODER_MAX_ENUM>::Entry decoderEntries[];
	static StringMap<Decoder, DECODER_MAX_ENUM> decoders;
};

} // filesystem
} // dido
