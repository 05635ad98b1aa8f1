#pragma once

namespace dido
{

// Process-wide map from a native pointer to the engine object wrapping it.
// Holds no references and has no lock: use it from one thread only.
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
