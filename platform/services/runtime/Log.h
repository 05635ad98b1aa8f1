#pragma once

// The services' system log. Lines go to the platform's log (platform/log.h)
// with the common prefix "(%f) %s - ": the absolute time (seconds since
// 1 January 2001) and the signature text of the reporting function, given as a
// literal so the line reads the same on every platform.

#include <string>

namespace dido
{
namespace platform
{

void zlog(const char *signature, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A line without the common prefix.
void zlogPlain(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Seconds since 1 January 2001, 00:00 UTC.
double absoluteTime();

// A URL as it may appear in a log: user information, query and fragment cut,
// so tokens and keys a link carries never reach the log.
std::string redactURL(const std::string &url);

} // platform
} // dido
