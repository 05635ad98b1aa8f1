#include "Output.h"
#include "common/Exception.h"

namespace dido
{
namespace audio
{
namespace openal
{

// Never destroyed: scripts' threads may hold Sources to the end of the process.
Output &Output::shared()
{
	static Output *output = new Output;
	return *output;
}

void Output::open(bool &fresh)
{
	thread::Lock lock(mutex);
	fresh = false;
	if (device != nullptr)
		return;

	ALCdevice *d = alcOpenDevice(nullptr);
	if (d == nullptr)
		throw Exception("Could not open device.");
	ALCcontext *c = alcCreateContext(d, nullptr);
	if (c == nullptr)
	{
		alcCloseDevice(d);
		throw Exception("Could not create context.");
	}
	device = d;
	context = c;
	paused = false;
	fresh = true;

	// After every worker has stopped, the exit takes the lock for good and
	// closes the device (a file writer's output is whole only once closed).
	if (exitStop == nullptr)
		exitStop = new thread::ExitStop([]() {}, [this]() { closeAtExit(); });
}

void Output::close()
{
	thread::Lock lock(mutex);
	if (device == nullptr)
		return;
	if (alcGetCurrentContext() == context)
		alcMakeContextCurrent(nullptr);
	alcDestroyContext(context);
	alcCloseDevice(device);
	device = nullptr;
	context = nullptr;
	paused = false;
}

void Output::closeAtExit()
{
	mutex.lock();
	close();
}

bool Output::makeCurrent()
{
	DIDO_ASSERT(mutex.heldByCaller(), "the output's mutex is held");
	if (!alcMakeContextCurrent(context) || alcGetError(device) != ALC_NO_ERROR)
		return false;
	paused = false;
	return true;
}

void Output::pause()
{
	DIDO_ASSERT(mutex.heldByCaller(), "the output's mutex is held");
	paused = true;
	alcMakeContextCurrent(nullptr);
}

void Output::resume()
{
	DIDO_ASSERT(mutex.heldByCaller(), "the output's mutex is held");
	if (context != nullptr && context != alcGetCurrentContext())
		alcMakeContextCurrent(context);
	paused = alcGetCurrentContext() != context;
}

} // openal
} // audio
} // dido
