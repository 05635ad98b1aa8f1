#include "Module.h"
#include "Exception.h"
#include "RecursiveMutex.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace dido
{

std::atomic<Module *> Module::instances[MODULE_COUNT] = {};
std::atomic<uint64_t> Module::bootCycle(0);

void Module::beginBootCycle()
{
	bootCycle++;
}

uint64_t Module::getBootCycle()
{
	return bootCycle.load();
}

namespace
{

// Filled by static initialisers, before the first boot; never destroyed.
std::vector<Module::CycleEndHandler> &cycleEndHandlers()
{
	static std::vector<Module::CycleEndHandler> *handlers = new std::vector<Module::CycleEndHandler>;
	return *handlers;
}

} // anonymous

bool Module::onBootCycleEnd(CycleEndHandler handler)
{
	cycleEndHandlers().push_back(handler);
	return true;
}

void Module::endBootCycle(int timeoutMs)
{
	for (CycleEndHandler handler : cycleEndHandlers())
		handler(getBootCycle(), timeoutMs);
}

bool Module::belongsToMainThread(ModuleType type)
{
#define DIDO_THREADS_ANY_THREAD false
#define DIDO_THREADS_MAIN_THREAD true
#define DIDO_MODULE(name, NAME, threads) DIDO_THREADS_##threads,
	static const bool mainThread[MODULE_COUNT] = {
#include "modules/modules.h"
	};
#undef DIDO_MODULE
#undef DIDO_THREADS_MAIN_THREAD
#undef DIDO_THREADS_ANY_THREAD
	return type >= 0 && type < MODULE_COUNT && mainThread[type];
}

namespace
{

// The locks and the condition here are never destroyed: a Lua thread may
// still open or drop a module while the process exits.
thread::RecursiveMutex &registryMutex()
{
	static thread::RecursiveMutex *m = new thread::RecursiveMutex;
	return *m;
}

// Signalled under the registry lock when a module has left its slots.
thread::RecursiveConditional &moduleGone()
{
	static thread::RecursiveConditional *c = new thread::RecursiveConditional;
	return *c;
}

// Held by an opener from its look-up to its new module's registration; taken
// before the registry lock. Recursive: a module's constructor may open another.
thread::RecursiveMutex &openingMutex()
{
	static thread::RecursiveMutex *m = new thread::RecursiveMutex;
	return *m;
}

} // anonymous

Module::~Module()
{
	thread::Lock lock(registryMutex());

	for (auto &slot : instances)
	{
		Module *expected = this;
		slot.compare_exchange_strong(expected, nullptr);
	}

	moduleGone().broadcast();
}

void Module::registerInstance(Module *instance)
{
	if (instance == nullptr)
		throw Exception("Module instance is null");

	thread::Lock lock(registryMutex());

	ModuleType type = instance->getModuleType();
	Module *old = instances[type].load();
	if (old == instance)
		return;

	// A module whose last reference is gone is being destroyed on another
	// thread (its base destructor waits for this lock): a new one takes its
	// place, and the dying one is not asked for its name.
	if (old != nullptr && old->getReferenceCount() > 0)
	{
		// A back end's name names its kind too: the same name is the same module twice.
		if (strcmp(old->getName(), instance->getName()) == 0)
			throw Exception("Module %s already registered!", instance->getName());
		printf("Warning: overwriting module instance %s with new instance %s\n", old->getName(), instance->getName());
	}
	instances[type].store(instance);
}

Module *Module::retainOrCreate(ModuleType type, const std::function<Module *()> &create)
{
	thread::Lock opening(openingMutex());
	{
		thread::Lock lock(registryMutex());
		for (;;)
		{
			Module *m = instances[type].load();
			if (m == nullptr)
				break;
			if (m->tryRetain())
				return m;
			// Still in its destructor, perhaps letting go of a library that a
			// new one would set up again.
			moduleGone().wait(&registryMutex());
		}
	}

	Module *m = create();
	try
	{
		registerInstance(m);
	}
	catch (...)
	{
		m->release();
		throw;
	}
	return m;
}

Module *Module::retainInstance(ModuleType type)
{
	thread::Lock lock(registryMutex());

	Module *m = instances[type].load();
	if (m != nullptr && m->tryRetain())
		return m;
	return nullptr;
}

} // dido
