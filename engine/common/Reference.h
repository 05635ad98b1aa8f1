#pragma once

struct lua_State;

namespace dido
{

// Keeps a Lua value alive for native code, in the registry table
// "dido-references" of the state's pinned main thread.
class Reference
{
public:
	Reference();
	// Refers to the value on top of the stack and pops it.
	Reference(lua_State *L);
	virtual ~Reference();

	void ref(lua_State *L);
	void unref();
	// Pushes the value (nil when empty); L may be any coroutine of the state.
	void push(lua_State *L);

private:
	Reference(const Reference &) = delete;
	Reference &operator=(const Reference &) = delete;

	lua_State *pinnedL;
	int idx;
};

extern const char *REFERENCE_TABLE_NAME;

} // dido
