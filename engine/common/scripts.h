#pragma once

#include <cstddef>
#include <cstring>

namespace dido
{

// A Lua chunk from engine/scripts, compiled in by the build.
struct EmbeddedScript
{
	const char *name;
	const char *data;
	size_t size;
};

// The engine's own chunks, and LuaSocket's Lua modules taken from the
// installed library. Each is ended by an entry with a null name.
extern const EmbeddedScript embeddedScripts[];
extern const EmbeddedScript luasocketScripts[];

inline const EmbeddedScript *findEmbeddedScript(const char *name, const EmbeddedScript *table = embeddedScripts)
{
	for (const EmbeddedScript *s = table; s->name; s++)
		if (strcmp(s->name, name) == 0)
			return s;
	return nullptr;
}

} // dido
