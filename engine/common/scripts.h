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

// Ended by an entry with a null name.
extern const EmbeddedScript embeddedScripts[];

inline const EmbeddedScript *findEmbeddedScript(const char *name)
{
	for (const EmbeddedScript *s = embeddedScripts; s->name; s++)
		if (strcmp(s->name, name) == 0)
			return s;
	return nullptr;
}

} // dido
