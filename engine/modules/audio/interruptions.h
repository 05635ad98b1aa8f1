#pragma once

// The audio module's side of the audio session: it subscribes to the session's
// interruptions and to the application becoming active, pausing the audio
// context while interrupted and resuming it afterwards.

namespace dido
{
namespace audio
{

// Idempotent; the listener lives for the whole process.
void initAudioSessionInterruptionHandler();
void destroyAudioSessionInterruptionHandler();

} // audio
} // dido
