#include "threads_tests.inc"
