// Bytes through the scripted-answer reader: whatever the file holds, it
// loads as data within its limits or is refused; nothing else happens.
#include "services/runtime/Answers.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace dido::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Answer answer;
	std::string error;
	if (!parseAnswers(std::string((const char *) data, size), answer, error) && error.empty())
		abort();
	if (answer.kind != Answer::KIND_TABLE && answer.kind != Answer::KIND_NIL)
		abort();
	return 0;
}
