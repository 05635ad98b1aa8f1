#pragma once

// dido.thread: Lua threads, each running a chunk in its own Lua state, and
// channels, the thread-safe queues of Variants they talk through.
// Back ends: none of its own; threads run on the thread primitives in common.
// Depends on: common (threads, Variant), event (a failed thread posts
// "threaderror"), filesystem (a thread's code from a file).

#include "common/Module.h"
#include "Channel.h"
#include "LuaThread.h"

#include <string>

namespace dido
{
namespace thread
{

// Makes Lua threads and channels. The objects it returns belong to the caller.
class ThreadModule : public Module
{
public:
	virtual ~ThreadModule() {}

	ModuleType getModuleType() const override { return MODULE_THREAD; }
	const char *getName() const override { return "dido.thread.sdl"; }

	virtual LuaThread *newThread(const std::string &name, Data *code);
	virtual Channel *newChannel();
	virtual Channel *getChannel(const std::string &name);
};

} // thread
} // dido
