#pragma once

// The application's state changes, as the system reports them to its
// delegate when the application leaves the foreground and returns. Each goes
// to SDL (the window and application events the engine translates) and posts
// the application's notifications. Called on the main thread.

namespace dido
{
namespace lifecycle
{

// Resign active, then enter the background.
void enterBackground();
// Enter the foreground, then become active.
void enterForeground();

// On Linux, SIGUSR1 sends the application to the background and SIGUSR2
// brings it back; SIGINT or SIGTERM asks the game to quit, and a second one
// ends the process. The handlers only mark the request; the event pump
// carries it out on the main thread.
void installSignalHandlers();
void dispatchPending();

} // lifecycle
} // dido
