#pragma once

#include <list>

namespace dido
{
namespace graphics
{

// A GPU object that can drop its GL names when the context goes and rebuild
// them from its CPU-side data when a new one comes.
class Volatile
{
public:
	Volatile();
	virtual ~Volatile();

	// Whether the GL side was (re)built.
	virtual bool loadVolatile() = 0;
	// Drop the GL names, keep the CPU data.
	virtual void unloadVolatile() = 0;

	// In creation order; loading stops at the first failure.
	static bool loadAll();
	static void unloadAll();

private:
	// Objects may be made and destroyed on any thread (a Lua thread can drop
	// the last reference), so the list is locked, and never destroyed: that
	// may happen while the process exits.
	static std::list<Volatile *> &all;
};

} // graphics
} // dido
