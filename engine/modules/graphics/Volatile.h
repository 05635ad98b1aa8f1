#pragma once

#include <list>
#include <string>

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

	// In creation order; loading stops at the first failure. An object that
	// raises while it loads has failed, and its message goes to reason.
	static bool loadAll(std::string *reason = nullptr);
	static void unloadAll();

protected:
	// Takes the object off the list the context's changes walk: the first
	// step of each derived destructor. Another thread may drop the last
	// reference while the main thread makes a new context, and the walk must
	// not reach an object already half destroyed.
	void withdraw();

private:
	bool listed = true;

	// Objects may be made and destroyed on any thread (a Lua thread can drop
	// the last reference), so the list is locked, and never destroyed: that
	// may happen while the process exits.
	static std::list<Volatile *> &all;
};

} // graphics
} // dido
