/* The units' leak suppressions, the same as tests/lib/lsan.supp gives the
 * test games: built in, since the units' environment carries one variable. */
__attribute__((visibility("default"))) const char *__lsan_default_suppressions(void)
{
	return "leak:libdbus-1.so\n"
		"leak:swrast_dri.so\n";
}
