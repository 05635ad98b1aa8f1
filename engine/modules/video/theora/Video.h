#pragma once

#include "../Video.h"
#include "Worker.h"

namespace dido
{
namespace video
{
namespace theora
{

class Video : public video::Video
{
public:
	Video();
	~Video() override;

	const char *getName() const override { return "dido.video.theora"; }
	video::VideoStream *newVideoStream(filesystem::File *file) override;

	Worker *getWorker() const { return worker; }

private:
	Worker *worker;
};

} // theora
} // video
} // dido
