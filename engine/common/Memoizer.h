#pragma once

namespace dido
{

// Process-wide map from a native pointer to the engine object wrapping it.
// Holds no references. Locked: worlds on separate Lua threads share it.
class Memoizer
{
public:
	Memoizer() = delete;

	// Replaces an earlier value for the same key.
	static void add(void *key, void *value);
	static void remove(void *key);
	// Null when the key is unknown.
	static void *find(void *key);
};

} // dido
