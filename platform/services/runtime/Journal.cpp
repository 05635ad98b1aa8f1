#include "Journal.h"

#include <atomic>
#include <mutex>

namespace dido
{
namespace platform
{

namespace
{

// A test that never reads the journal must not grow it for ever.
const size_t JOURNAL_LIMIT = 1 << 20;

std::atomic<bool> enabled(false);

struct Lines
{
	std::mutex mutex;
	std::string text;
};

Lines &lines()
{
	static Lines *l = new Lines;
	return *l;
}

} // anonymous

void enableJournal()
{
	enabled = true;
}

void journal(const std::string &line)
{
	if (!enabled)
		return;
	Lines &l = lines();
	std::lock_guard<std::mutex> lock(l.mutex);
	if (l.text.size() + line.size() < JOURNAL_LIMIT)
		l.text += line + "\n";
}

std::string takeJournal()
{
	Lines &l = lines();
	std::lock_guard<std::mutex> lock(l.mutex);
	std::string text;
	text.swap(l.text);
	return text;
}

} // platform
} // dido
