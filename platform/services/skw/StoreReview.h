#pragma once

// The store's review prompt (StoreKit's review controller), and the system
// version that decides whether it exists. Back end: linux/ (the version from
// the answers, "17.0" by default; the prompt only noted in the journal).

#include <string>

namespace dido
{
namespace platform
{

class StoreReview
{
public:
	virtual ~StoreReview() {}

	static StoreReview &shared();

	virtual std::string systemVersion() = 0;
	// The store decides whether the prompt is shown.
	virtual void requestReview() = 0;
};

// Whether version text a.b.c is at least major.minor.
bool systemVersionAtLeast(const std::string &version, int major, int minor);

} // platform
} // dido
