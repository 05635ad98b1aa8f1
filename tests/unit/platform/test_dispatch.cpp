#include "dispatch_tests.inc"
