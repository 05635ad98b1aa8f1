#pragma once

#include "runtime.h"

namespace dido
{

// isMainThread (runtime.h) tells the process's first thread: the one that
// boots the engine and owns the window, its GL context and SDL's video and
// input state.

// What a Lua state on another thread gets when it requires a module that
// belongs to the main thread (luax_register_module calls it): the module's table, whose functions, and the
// methods of its types (but type, typeOf and the metamethods), raise
// "dido.<module>.<function> can only be called from the main thread" (or
// "<Type>:<method> ..."). The module is neither made nor registered there, and
// the main thread's state keeps the real functions at no extra cost.
int luax_register_mainonly(lua_State *L, const WrappedModule &m);

// For a module of which only some functions belong to the main thread: off it,
// replaces the named functions of the module's table on top of the stack with
// refusing ones.
void luax_mainonly(lua_State *L, const char *module, const char *const *names);

} // dido
