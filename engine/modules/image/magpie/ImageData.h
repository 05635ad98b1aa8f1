#pragma once

#include "modules/image/ImageData.h"
#include "FormatHandler.h"

#include <vector>

namespace dido
{
namespace image
{
namespace magpie
{

class ImageData : public image::ImageData
{
public:
	// Each constructor retains every handler of the list.
	ImageData(const std::vector<FormatHandler *> &handlers, filesystem::FileData *data);
	ImageData(const std::vector<FormatHandler *> &handlers, int width, int height);
	// own: adopt data (allocated with new[]); otherwise copy width x height x 4 bytes from it.
	ImageData(const std::vector<FormatHandler *> &handlers, int width, int height, void *data, bool own);
	virtual ~ImageData();

	filesystem::FileData *encode(EncodedFormat format, const char *filename) override;

private:
	void retainHandlers(const std::vector<FormatHandler *> &list);
	void releaseHandlers();
	void create(int width, int height, void *data);
	void decode(filesystem::FileData *data);
	void freeData();

	std::vector<FormatHandler *> formatHandlers;
	// The handler whose decoder made the pixel block, or null for a new[] block.
	FormatHandler *decodeHandler;
};

} // magpie
} // image
} // dido
