#pragma once

// Engine invariants: conditions only a bug in the engine itself can break (a
// lock its caller must hold, an index it computed, a state it never sets).
// Debug builds check them and, on a broken one, print where and what, then
// abort; under NDEBUG they compile away and the condition is not evaluated.
// What a script can get wrong is never asserted: it is refused with an
// Exception, as the function's own error.

namespace dido
{

[[noreturn]] __attribute__((cold, noinline)) void assertionFailed(const char *file, int line, const char *condition,
	const char *what);

} // dido

#ifdef NDEBUG
// Unevaluated, yet it still names what it tests: no "unused" warnings for
// values kept only to be checked.
#define DIDO_ASSERT(condition, what) ((void) sizeof(!(condition)))
#else
#define DIDO_ASSERT(condition, what) \
	(__builtin_expect(!!(condition), 1) ? (void) 0 : ::dido::assertionFailed(__FILE__, __LINE__, #condition, what))
#endif
