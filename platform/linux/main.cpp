// Stands in for the application delegate: runs the engine's main function.
extern "C" int dido_main(int argc, char **argv);

int main(int argc, char **argv)
{
	return dido_main(argc, argv);
}
