#include "Audio.h"
#include "Source.h"
#include "modules/audio/interruptions.h"
#include "avfoundation/audiosession.h"
#include "common/Exception.h"

namespace dido
{
namespace audio
{
namespace openal
{

Audio::PoolThread::PoolThread(Pool *pool)
	: pool(pool)
	, finish(false)
{
	threadName = "AudioPool";
}

void Audio::PoolThread::threadFunction()
{
	for (;;)
	{
		{
			thread::Lock lock(mutex);
			if (finish)
				return;
		}

		// Does nothing while the audio session is interrupted.
		pool->update();

		// The period between passes, cut short when the module closes: a
		// restart need not wait it out.
		thread::Lock lock(mutex);
		if (!finish)
			wake->wait(mutex, 5);
	}
}

void Audio::PoolThread::setFinish()
{
	thread::Lock lock(mutex);
	finish = true;
	wake->signal();
}

namespace
{

// The listener and the global settings as a new OpenAL context has them.
void resetListener()
{
	const float zero[3] = {0.0f, 0.0f, 0.0f};
	const float orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
	alListenerf(AL_GAIN, 1.0f);
	alListenerfv(AL_POSITION, zero);
	alListenerfv(AL_VELOCITY, zero);
	alListenerfv(AL_ORIENTATION, orientation);
	alDopplerFactor(1.0f);
	alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

} // anonymous

Audio::Audio()
	: device(nullptr)
	, capture(nullptr)
	, context(nullptr)
	, pool(nullptr)
	, poolThread(nullptr)
	, distanceModel(DISTANCE_INVERSE_CLAMPED)
{
	Output &output = Output::shared();
	bool fresh = false;
	output.open(fresh);
	device = output.getDevice();
	context = output.getContext();
	{
		thread::Lock lock(output.getMutex());
		if (!output.makeCurrent())
		{
			if (fresh)
				output.close();
			throw Exception("Could not make context current.");
		}
		// An output the last module used still has its listener: start from a new one's.
		if (!fresh)
			resetListener();
	}

	try
	{
		pool = new Pool();
	}
	catch (const Exception &)
	{
		if (fresh)
			output.close();
		throw;
	}

	poolThread = new PoolThread(pool);
	// Scripts' threads go on through the exit: the output's lock, taken for
	// good once this thread has stopped, keeps them out of OpenAL's teardown.
	exitStop = std::make_unique<thread::ExitStop>([this]() { stopPoolThread(); });
	poolThread->start();

	ios::setAudioSessionCategory("AVAudioSessionCategoryAmbient");
	initAudioSessionInterruptionHandler();
}

Audio::~Audio()
{
	exitStop.reset();
	destroyAudioSessionInterruptionHandler();

	stopPoolThread();
	poolThread->release();

	// Sources that outlive the module hold the pool, closed now: they play no
	// more, and delete their buffers on the shared context whenever they go.
	pool->close();
	pool->release();
}

// Also called by the exit handler, maybe before the thread has started: it
// then starts finished and ends at once.
void Audio::stopPoolThread()
{
	poolThread->setFinish();
	poolThread->wait();
}

const char *Audio::getName() const
{
	return "dido.audio.openal";
}

audio::Source *Audio::newSource(sound::Decoder *decoder)
{
	return new Source(pool, decoder);
}

audio::Source *Audio::newSource(sound::SoundData *soundData)
{
	return new Source(pool, soundData);
}

int Audio::getSourceCount() const
{
	return pool->getSourceCount();
}

int Audio::getMaxSources() const
{
	return pool->getMaxSources();
}

bool Audio::play(audio::Source *source)
{
	return source->play();
}

void Audio::stop(audio::Source *source)
{
	source->stop();
}

void Audio::stop()
{
	pool->stop();
}

void Audio::pause(audio::Source *source)
{
	source->pause();
}

void Audio::pause()
{
	pool->pause();
}

void Audio::resume(audio::Source *source)
{
	source->resume();
}

void Audio::resume()
{
	pool->resume();
}

void Audio::pauseContext()
{
	// After any pass in progress, so the pass never loses its context midway.
	thread::Lock lock(pool->getMutex());
	Output::shared().pause();
}

void Audio::resumeContext()
{
	thread::Lock lock(pool->getMutex());
	Output::shared().resume();
}

void Audio::rewind(audio::Source *source)
{
	source->rewind();
}

void Audio::rewind()
{
	pool->rewind();
}

// The listener's calls take the pool's lock (the output's) like every other
// call into OpenAL: at exit that lock keeps scripts' threads out of its teardown.
void Audio::setVolume(float volume)
{
	thread::Lock lock(pool->getMutex());
	alListenerf(AL_GAIN, volume);
}

float Audio::getVolume() const
{
	thread::Lock lock(pool->getMutex());
	ALfloat volume = 1.0f;
	alGetListenerf(AL_GAIN, &volume);
	return volume;
}

void Audio::getPosition(float *v) const
{
	thread::Lock lock(pool->getMutex());
	v[0] = v[1] = v[2] = 0.0f;
	alGetListenerfv(AL_POSITION, v);
}

void Audio::setPosition(float *v)
{
	thread::Lock lock(pool->getMutex());
	alListenerfv(AL_POSITION, v);
}

void Audio::getOrientation(float *v) const
{
	thread::Lock lock(pool->getMutex());
	const float defaults[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
	for (int i = 0; i < 6; i++)
		v[i] = defaults[i];
	alGetListenerfv(AL_ORIENTATION, v);
}

void Audio::setOrientation(float *v)
{
	thread::Lock lock(pool->getMutex());
	alListenerfv(AL_ORIENTATION, v);
}

void Audio::getVelocity(float *v) const
{
	thread::Lock lock(pool->getMutex());
	v[0] = v[1] = v[2] = 0.0f;
	alGetListenerfv(AL_VELOCITY, v);
}

void Audio::setVelocity(float *v)
{
	thread::Lock lock(pool->getMutex());
	alListenerfv(AL_VELOCITY, v);
}

void Audio::setDopplerScale(float scale)
{
	thread::Lock lock(pool->getMutex());
	if (scale >= 0.0f)
		alDopplerFactor(scale);
}

float Audio::getDopplerScale() const
{
	thread::Lock lock(pool->getMutex());
	return alGetFloat(AL_DOPPLER_FACTOR);
}

void Audio::record()
{
	if (!canRecord())
		return;
}

sound::SoundData *Audio::getRecordedData()
{
	return nullptr;
}

sound::SoundData *Audio::stopRecording(bool)
{
	return nullptr;
}

bool Audio::canRecord()
{
	return capture != nullptr;
}

Audio::DistanceModel Audio::getDistanceModel() const
{
	return distanceModel;
}

void Audio::setDistanceModel(DistanceModel model)
{
	distanceModel = model;

	static const ALenum models[] = {
		AL_NONE, AL_INVERSE_DISTANCE, AL_INVERSE_DISTANCE_CLAMPED, AL_LINEAR_DISTANCE,
		AL_LINEAR_DISTANCE_CLAMPED, AL_EXPONENT_DISTANCE, AL_EXPONENT_DISTANCE_CLAMPED,
	};
	if ((unsigned) model < sizeof(models) / sizeof(models[0]))
	{
		thread::Lock lock(pool->getMutex());
		alDistanceModel(models[model]);
	}
}

} // openal
} // audio
} // dido
