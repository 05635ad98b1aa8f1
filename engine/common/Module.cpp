#include "Module.h"
#include "Exception.h"
#include "RecursiveMutex.h"
#include "assertion.h"

#include <cstdio>
#include <map>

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

typedef std::map<std::string, Module *> ModuleRegistry;

// Created on first use, deleted when it empties.
ModuleRegistry *registry = nullptr;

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

// These two expect the registry lock held.
ModuleRegistry &registryInstance()
{
	DIDO_ASSERT(thread::heldByCaller(registryMutex()), "the registry lock is held");
	if (registry == nullptr)
		registry = new ModuleRegistry;
	return *registry;
}

void freeEmptyRegistry()
{
	DIDO_ASSERT(thread::heldByCaller(registryMutex()), "the registry lock is held");
	if (registry != nullptr && registry->empty())
	{
		delete registry;
		registry = nullptr;
	}
}

} // anonymous

Module::~Module()
{
	thread::Lock lock(registryMutex());

	ModuleRegistry &reg = registryInstance();
	for (auto it = reg.begin(); it != reg.end(); ++it)
	{
		if (it->second == this)
		{
			reg.erase(it);
			break;
		}
	}

	for (auto &slot : instances)
	{
		Module *expected = this;
		slot.compare_exchange_strong(expected, nullptr);
	}

	freeEmptyRegistry();
	moduleGone().broadcast();
}

void Module::registerInstance(Module *instance)
{
	if (instance == nullptr)
		throw Exception("Module instance is null");

	thread::Lock lock(registryMutex());

	std::string name(instance->getName());
	ModuleRegistry &reg = registryInstance();
	auto it = reg.find(name);

	// A module whose last reference is gone is being destroyed on another
	// thread (its base destructor waits for this lock): a new one takes its
	// place, and the dying one is not asked for its name.
	if (it != reg.end() && it->second != instance && it->second->getReferenceCount() == 0)
	{
		reg.erase(it);
		it = reg.end();
	}

	if (it == reg.end())
	{
		reg[name] = instance;
		ModuleType type = instance->getModuleType();
		Module *old = instances[type].load();
		if (old != nullptr && old->getReferenceCount() > 0)
			printf("Warning: overwriting module instance %s with new instance %s\n", old->getName(), instance->getName());
		instances[type].store(instance);
		return;
	}

	if (it->second != instance)
	{
		freeEmptyRegistry();
		throw Exception("Module %s already registered!", name.c_str());
	}
}

Module *Module::getInstance(const std::string &name)
{
	thread::Lock lock(registryMutex());

	if (registry == nullptr)
		return nullptr;
	auto it = registry->find(name);
	return it == registry->end() ? nullptr : it->second;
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
