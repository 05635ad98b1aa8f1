#pragma once

#include "common/RecursiveMutex.h"
#include "common/threads.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>

namespace dido
{
namespace audio
{
namespace openal
{

// The process's one playback device and context, shared by every module's
// pool and every Source: OpenAL names are made and deleted on this context
// alone, so a Source or a pool that outlives its module deletes its own names
// and never another module's, and no destructor changes the current context.
// Opened by the first module and kept to the end of the process: closing
// OpenAL's device waits for its mixer thread to end a period, which a game's
// restart would otherwise pay.
class Output
{
public:
	static Output &shared();

	// Opens the output unless it is open; fresh tells whether this call did.
	// Throws "Could not open device." or "Could not create context.".
	void open(bool &fresh);
	// Only for an output just opened whose module could not be made after all.
	void close();

	ALCdevice *getDevice() const { return device; }
	ALCcontext *getContext() const { return context; }

	// Guards every OpenAL call the engine makes: at exit it is taken for
	// good, which keeps scripts' threads out of OpenAL's teardown.
	thread::Mutex *getMutex() { return &mutex; }

	// These expect the mutex held. makeCurrent is false when OpenAL refuses.
	bool makeCurrent();
	// While the audio session is interrupted no context is current, so no
	// OpenAL call has a context to act on.
	void pause();
	void resume();
	bool isPaused() const { return paused; }

private:
	Output() = default;
	~Output() = delete;

	void closeAtExit();

	thread::RecursiveMutex mutex;
	ALCdevice *device = nullptr;
	ALCcontext *context = nullptr;
	std::atomic<bool> paused{false};
	thread::ExitStop *exitStop = nullptr;
};

} // openal
} // audio
} // dido
