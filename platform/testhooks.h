#pragma once

// Hooks for tests: they stand in for the device sending what a test can't
// make it send, and show state the frameworks keep to themselves.

#include <string>

namespace dido
{
namespace ios
{
namespace test
{

// The audio session's category as last set, and whether it mixes with other audio.
std::string getAudioSessionCategory();
bool getAudioSessionMixesWithOthers();

// The audio session was interrupted (type 1: began) or the interruption ended (0).
void postAudioInterruption(unsigned int type);
void postApplicationBecameActive();
void postApplicationWillEnterForeground();

} // test
} // ios
} // dido
