#pragma once

#include <exception>
#include <string>

namespace dido
{

// The engine's one exception type; wrappers turn it into a Lua error.
class Exception : public std::exception
{
public:
	Exception(const char *format, ...) __attribute__((format(printf, 2, 3)));
	virtual ~Exception() throw() {}

	const char *what() const throw() override { return message.c_str(); }

private:
	std::string message;
};

} // dido
