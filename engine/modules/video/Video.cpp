/*
 * Creates the video module from a table of back ends, in which Theora is the single entry.
 */
#include "Video.h"
#include "theora/Video.h"
#include "common/backends.h"

namespace dido
{
namespace video
{

namespace
{

const Backend<Video> backends[] = {
	{"theora", newInstance<theora::Video, Video>},
};

} // anonymous

Video *Video::create()
{
	return startFirstBackend("video", backends);
}

} // video
} // dido
