#pragma once

#include "../Video.h"
#include "Worker.h"

#include <memory>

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
	// Ends the worker before the libraries it reaches (OpenAL, through a
	// Source the stream follows) are torn down at exit.
	std::unique_ptr<thread::ExitStop> exitStop;
};

} // theora
} // video
} // dido
