#pragma once

// Outside events the device would send (a user activity, a URL opened in the
// app), from the answers' "events" list or a test hook.

#include "Answers.h"

#include <functional>
#include <string>

namespace dido
{
namespace platform
{

// Sends one event now: {type = "user_activity", url = ..., activity_type = ...},
// {type = "open_url", url = ...}, or one a client registered. False for an
// event nobody knows.
bool deliverEvent(const Answer &event);

// A stand-in client's own kind of outside event (registered before use, at start).
void registerEventHandler(const std::string &type, std::function<void(const Answer &)> handler);

// Schedules every event of the answers, each at its at_ms after now.
void scheduleScriptedEvents();

} // platform
} // dido
