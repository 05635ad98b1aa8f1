#pragma once

// Hooks for tests: they stand in for the device sending what a test can't
// make it send. Built only into the test runners.

namespace dido
{
namespace ios
{
namespace test
{

// The audio session was interrupted (type 1: began) or the interruption ended (0).
void postAudioInterruption(unsigned int type);
void postApplicationBecameActive();
void postApplicationWillEnterForeground();

} // test
} // ios
} // dido
