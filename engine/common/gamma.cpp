/*
 * Keeps one flag in an atomic, so threads may read and write it unlocked.
 */
#include "gamma.h"

#include <atomic>

namespace dido
{
namespace graphics
{

static std::atomic<bool> gammaCorrectColor(false);

void setGammaCorrect(bool gammacorrect)
{
	gammaCorrectColor.store(gammacorrect);
}

bool isGammaCorrect()
{
	return gammaCorrectColor.load();
}

} // graphics
} // dido
