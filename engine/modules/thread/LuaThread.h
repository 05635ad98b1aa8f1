#pragma once

#include "common/Data.h"
#include "common/StrongRef.h"
#include "common/Variant.h"
#include "common/threads.h"

#include <string>
#include <vector>

namespace dido
{
namespace thread
{

// Runs a chunk of Lua code on its own OS thread, in a Lua state made for the
// run and closed after it.
class LuaThread : public Threadable
{
public:
	LuaThread(const std::string &name, Data *code);
	virtual ~LuaThread();

	void threadFunction() override;

	// False, with the arguments of the current run kept, while running.
	bool start(const std::vector<Variant> &args);

	const std::string &getName() const { return name; }
	// The last run's failure, empty when it succeeded or none ran.
	std::string getError() const;

	// A run works for the boot cycle of whoever started it. When a cycle
	// ends, its runs' channel waits give up and what they post is dropped;
	// this waits up to timeoutMs for them to end, so they do not pile up over
	// restarts. Run by the boot loop once a cycle's state is closed.
	static void endBootCycle(uint64_t cycle, int timeoutMs);

private:
	void onError(const std::string &message);

	StrongRef<Data> code;
	std::string name;

	// Guards error and args: the run writes them while other threads start
	// the thread or read its error.
	MutexRef mutex;
	std::string error;
	std::vector<Variant> args;
	// The boot cycle of the current or last run.
	uint64_t cycle;
};

} // thread
} // dido
