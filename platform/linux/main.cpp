// Stands in for the application delegate: runs the engine's main function.
#include "uikit/lifecycle.h"

extern "C" int dido_main(int argc, char **argv);

int main(int argc, char **argv)
{
	dido::lifecycle::installSignalHandlers();
	return dido_main(argc, argv);
}
