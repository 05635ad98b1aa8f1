// The request registry and the dispatch queues again, under ThreadSanitizer.
#include "../../unit/platform/requests_tests.inc"
#include "../../unit/platform/dispatch_tests.inc"
