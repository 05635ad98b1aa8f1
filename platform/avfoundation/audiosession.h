#pragma once

// AVFoundation's shared audio session: its category, and the interruption
// notification it posts (observed through the notification centre).

#include <string>

namespace dido
{
namespace ios
{

bool setAudioSessionCategory(const std::string &name);
// The category as last set, and whether it mixes with other audio.
std::string getAudioSessionCategory();
bool getAudioSessionMixesWithOthers();

} // ios

namespace notifications
{

extern const char *const AVAudioSessionInterruptionNotification;
extern const char *const AVAudioSessionInterruptionTypeKey;

// Values of AVAudioSessionInterruptionTypeKey.
enum InterruptionType
{
	InterruptionTypeEnded = 0,
	InterruptionTypeBegan = 1
};

} // notifications
} // dido
