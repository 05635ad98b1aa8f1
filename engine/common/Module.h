#pragma once

#include "Object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace dido
{

class Module : public Object
{
public:
	enum ModuleType
	{
#define DIDO_MODULE(name, NAME, threads) MODULE_##NAME,
#include "modules/modules.h"
#undef DIDO_MODULE
		MODULE_COUNT
	};

	virtual ~Module() = 0;

	virtual ModuleType getModuleType() const = 0;
	// The back end's name, such as "dido.timer.sdl".
	virtual const char *getName() const = 0;

	static void registerInstance(Module *instance);

	// Whether the module list marks the kind MAIN_THREAD.
	static bool belongsToMainThread(ModuleType type);

	// The live module of a kind, or null. A module whose last reference is
	// gone counts as gone: what it releases on its way out must not call it.
	template <typename T>
	static T *getInstance(ModuleType type)
	{
		Module *m = instances[type].load();
		return m != nullptr && m->getReferenceCount() > 0 ? (T *) m : nullptr;
	}

	// The live module of a kind with a reference taken for the caller, or null
	// when there is none or it is being destroyed on another thread.
	static Module *retainInstance(ModuleType type);

	// A module opener's first step, as one step for every thread: the live
	// module of the kind, retained, or else a new one from create, registered
	// before any other opener looks. One still being destroyed is waited out.
	// Throws what create or the registry throws.
	static Module *retainOrCreate(ModuleType type, const std::function<Module *()> &create);

	// Slots are atomic: Lua threads read them while the main thread opens modules.
	static std::atomic<Module *> instances[MODULE_COUNT];

	// Counts the boot cycles the engine has started; a module that a Lua
	// thread kept alive tells a new cycle from a repeated call by it.
	static void beginBootCycle();
	static uint64_t getBootCycle();

	// What a module must do once a cycle's Lua state is closed, given the
	// ended cycle and how long it may wait. Handlers register once for the
	// whole process (a module's own statics), as their work outlives the
	// module instances the closed state held.
	typedef void (*CycleEndHandler)(uint64_t cycle, int timeoutMs);
	static bool onBootCycleEnd(CycleEndHandler handler);
	// Called by the boot loop: runs every handler for the current cycle.
	static void endBootCycle(int timeoutMs);

private:
	static std::atomic<uint64_t> bootCycle;
};

typedef Module::ModuleType ModuleType;

} // dido
