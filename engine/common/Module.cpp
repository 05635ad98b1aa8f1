#include "Module.h"
#include "Exception.h"

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>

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

std::mutex &registryMutex()
{
	static std::mutex m;
	return m;
}

// Signalled under the registry lock when a module has left its slots.
std::condition_variable &moduleGone()
{
	static std::condition_variable c;
	return c;
}

// Held by an opener from its look-up to its new module's registration; taken
// before the registry lock. Recursive: a module's constructor may open another.
std::recursive_mutex &openingMutex()
{
	static std::recursive_mutex m;
	return m;
}

ModuleRegistry &registryInstance()
{
	if (registry == nullptr)
		registry = new ModuleRegistry;
	return *registry;
}

void freeEmptyRegistry()
{
	if (registry != nullptr && registry->empty())
	{
		delete registry;
		registry = nullptr;
	}
}

} // anonymous

Module::~Module()
{
	std::lock_guard<std::mutex> lock(registryMutex());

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
	moduleGone().notify_all();
}

void Module::registerInstance(Module *instance)
{
	if (instance == nullptr)
		throw Exception("Module instance is null");

	std::lock_guard<std::mutex> lock(registryMutex());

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
	std::lock_guard<std::mutex> lock(registryMutex());

	if (registry == nullptr)
		return nullptr;
	auto it = registry->find(name);
	return it == registry->end() ? nullptr : it->second;
}

Module *Module::retainOrCreate(ModuleType type, const std::function<Module *()> &create)
{
	std::lock_guard<std::recursive_mutex> opening(openingMutex());
	{
		std::unique_lock<std::mutex> lock(registryMutex());
		for (;;)
		{
			Module *m = instances[type].load();
			if (m == nullptr)
				break;
			if (m->tryRetain())
				return m;
			// Still in its destructor, perhaps letting go of a library that a
			// new one would set up again.
			moduleGone().wait(lock);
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
	std::lock_guard<std::mutex> lock(registryMutex());

	Module *m = instances[type].load();
	if (m != nullptr && m->tryRetain())
		return m;
	return nullptr;
}

} // dido
