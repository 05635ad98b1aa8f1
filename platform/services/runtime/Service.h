#pragma once

// What every exported service function shares: the first call into any
// service reads the scripted answers and schedules their events; no C++
// exception crosses into the script (it would unwind through the FFI);
// texts passed in may be NULL; returned texts are copies of the calling
// thread's own.

#include "Log.h"

#include <exception>
#include <string>
#include <utility>

namespace dido
{
namespace platform
{

void ensureStarted();

template <typename R, typename F>
R exported(const char *name, R failure, F &&body)
{
	try
	{
		ensureStarted();
		return body();
	}
	catch (const std::exception &e)
	{
		zlogPlain("%s failed: %s", name, e.what());
	}
	catch (...)
	{
		zlogPlain("%s failed", name);
	}
	return failure;
}

template <typename F>
void exportedVoid(const char *name, F &&body)
{
	exported(name, 0, [&]() { body(); return 0; });
}

// A text from a script; NULL reads as the empty text.
inline std::string text(const char *s)
{
	return s != nullptr ? s : "";
}

// A text handed to a script, valid until the same thread's next call into the
// same service; kept per thread, so another thread's update never frees it.
// Declare one as a function's thread_local.
class ReturnedText
{
public:
	const char *set(std::string value)
	{
		text = std::move(value);
		return text.c_str();
	}

private:
	std::string text;
};

} // platform
} // dido
