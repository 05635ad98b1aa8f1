#pragma once

// Outside events the device would send (a user activity, a URL opened in the
// app), from the answers' "events" list or a test hook.

#include "Answers.h"

namespace dido
{
namespace platform
{

// Sends one event now: {type = "user_activity", url = ..., activity_type = ...}
// or {type = "open_url", url = ...}. False for an event it does not know.
bool deliverEvent(const Answer &event);

// Schedules every event of the answers, each at its at_ms after now.
void scheduleScriptedEvents();

} // platform
} // dido
