#pragma once

// A module's back ends, as its one creation point lists them:
//   const Backend<Audio> backends[] = { {"openal", newInstance<openal::Audio, Audio>}, {"null", newInstance<null::Audio, Audio>} };
// walked in order; the first whose constructor does not throw is the module.

#include "Exception.h"

#include <cstddef>
#include <string>

namespace dido
{

template <typename T>
struct Backend
{
	const char *name;
	T *(*create)();
};

template <typename Impl, typename T = Impl>
T *newInstance()
{
	return new Impl();
}

// The first back end that starts. When none does, a lone back end's own error
// is raised unchanged; with several, each one's error on its own line.
template <typename Entry, size_t N>
auto startFirstBackend(const char *module, const Entry (&backends)[N]) -> decltype(backends[0].create())
{
	std::string errors;
	for (const Entry &backend : backends)
	{
		try
		{
			return backend.create();
		}
		catch (const std::exception &e)
		{
			if (N == 1)
				throw;
			errors += std::string("\n") + backend.name + ": " + e.what();
		}
	}
	throw Exception("No %s back end could start:%s", module, errors.c_str());
}

} // dido
