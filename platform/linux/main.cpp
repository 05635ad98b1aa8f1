// Stands in for the application delegate: runs the engine's main function.
#include "uikit/lifecycle.h"

#include <cstdio>

extern "C" int dido_main(int argc, char **argv);

int main(int argc, char **argv)
{
	// The console takes the game's output a line at a time, as the device's
	// log does: nothing printed is held back from a pipe or lost in a crash.
	setvbuf(stdout, nullptr, _IOLBF, 0);
	dido::lifecycle::installSignalHandlers();
	return dido_main(argc, argv);
}
