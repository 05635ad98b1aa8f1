/*
 * Creates the image module from the first back end that starts; magpie is the only candidate.
 */
#include "Image.h"
#include "magpie/Image.h"
#include "common/backends.h"

namespace dido
{
namespace image
{

namespace
{

const Backend<Image> backends[] = {
	{"magpie", newInstance<magpie::Image, Image>},
};

} // anonymous

Image *Image::create()
{
	return startFirstBackend("image", backends);
}

} // image
} // dido
