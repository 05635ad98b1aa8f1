// The assertion header as a release build sees it.
#ifndef NDEBUG
#define NDEBUG
#endif
#include "common/assertion.h"

int assertionEvaluationsWithNDEBUG()
{
	int evaluated = 0;
	DIDO_ASSERT(++evaluated < 0, "never evaluated");
	return evaluated;
}
