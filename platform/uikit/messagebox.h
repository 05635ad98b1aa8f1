#pragma once

// Message boxes, as the device's alert sheet shows them. Every box the engine
// shows goes through here so that tests can answer it without a person.

#include <SDL.h>

#include <functional>

namespace dido
{
namespace platform
{

// With buttonid null this is the simple box (one button the system picks);
// otherwise buttonid receives the pressed button's id. Returns SDL's result:
// 0 or more when the box was shown.
int showMessageBox(const SDL_MessageBoxData &data, int *buttonid);

// Replaces what answers the boxes; an empty function restores the system's.
typedef std::function<int(const SDL_MessageBoxData &data, int *buttonid)> MessageBoxHook;
void setMessageBoxHook(const MessageBoxHook &hook);

} // platform
} // dido
