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

	void *getData() const override;
	size_t getSize() const override;

	const std::string &getFilename() const;
	const std::string &getExtension() const;

	static bool getConstant(const char *in, Decoder &out);
	static bool getConstant(Decoder in, const char *&out);

private:
	char *data;
	uint64_t size;
	std::string filename;
	std::string extension;

	static StringMap<Decoder, DECODER_MAX_ENUM>::Entry decoderEntries[];
	static StringMap<Decoder, DECODER_MAX_ENUM> decoders;
};

} // filesystem
} // dido
