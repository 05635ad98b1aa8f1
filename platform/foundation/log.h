#pragma once

// The platform's log: one line per call, as the device's system log takes it.
void NSLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
