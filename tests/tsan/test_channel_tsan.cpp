// The channel tests again, under ThreadSanitizer.
#include "../unit/thread/channel_tests.inc"
