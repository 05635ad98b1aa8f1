// The thread primitive tests again, under ThreadSanitizer.
#include "../unit/thread/threads_tests.inc"
