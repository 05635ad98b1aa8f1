#pragma once

#include "modules/audio/Audio.h"
#include "common/threads.h"
#include "Pool.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>

namespace dido
{
namespace audio
{
namespace openal
{

class Audio : public audio::Audio
{
public:
	Audio();
	virtual ~Audio();

	#include "modules/audio/AudioOverrides.h"

	Pool *getPool() const { return pool; }

private:
	// Refills streams and collects finished Sources every 5 ms.
	class PoolThread : public thread::Threadable
	{
	public:
		PoolThread(Pool *pool);
		void threadFunction() override;
		void setFinish();

	private:
		Pool *pool;
		bool finish;
		thread::MutexRef mutex;
		// Its waits between passes end early when the module stops it.
		thread::ConditionalRef wake;
	};

	void stopPoolThread();

	ALCdevice *device;
	ALCdevice *capture;
	ALCcontext *context;
	Pool *pool;
	PoolThread *poolThread;
	// Ends the pool thread before OpenAL's own exit handler destroys its locks.
	std::unique_ptr<thread::ExitStop> exitStop;
	DistanceModel distanceModel;
};

} // openal
} // audio
} // dido
