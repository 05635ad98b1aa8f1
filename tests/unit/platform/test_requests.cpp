#include "requests_tests.inc"
