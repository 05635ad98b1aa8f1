/*
 * Prints the failed check and flushes at once, since abort need not flush streams.
 */
#include "assertion.h"

#include <cstdio>
#include <cstdlib>

namespace dido
{

void assertionFailed(const char *file, int line, const char *condition, const char *what)
{
	fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, what, condition);
	fflush(stderr);
	abort();
}

} // dido
