/* Test builds only: libraries stay mapped to the end of the process, so the
 * leak check still sees the memory a GL driver keeps in its globals (and
 * names its frames) after SDL has let go of it. */
__attribute__((visibility("default"))) int dlclose(void *handle)
{
	(void) handle;
	return 0;
}
