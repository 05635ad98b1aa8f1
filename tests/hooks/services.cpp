// The platform services' test controls, exported from the test executable
// only: the engine itself never has them.

#include "dido_testhooks.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Events.h"
#include "services/runtime/Journal.h"
#include "services/runtime/Service.h"
#include "services/zrequest/ZRequest.h"
#include "config.h"

using namespace dido::platform;

namespace
{

// Linked in: the clients' requests are kept for zsim_journal.
[[maybe_unused]] const bool journalOn = (enableJournal(), true);

} // anonymous

DIDO_EXPORT int zsim_wait_idle(int timeout_ms)
{
	// The wait takes seconds: 1500 ms becomes 1.5, where an integer division would lose the half.
	return exported("zsim_wait_idle", 0, [timeout_ms]() { return waitIdle(timeout_ms / 1000.0) ? 1 : 0; });
}

DIDO_EXPORT const char *zsim_journal(void)
{
	// Outlives the call because the caller gets a bare pointer; one per thread, so threads don't
	// overwrite each other's text.
	static thread_local ReturnedText text;
	return exported("zsim_journal", "", []() { return text.set(takeJournal()); });
}

DIDO_EXPORT int zsim_fire(const char *event)
{
	return exported("zsim_fire", 0, [event]() {
		Answer parsed;
		std::string error;
		// Null is ruled out before parsing. A result of 0 means no event, one that didn't parse,
		// or one that deliverEvent answered with false; only the first two are logged here.
		if (event == nullptr || !parseAnswers(event, parsed, error))
		{
			zlogPlain("zsim_fire: %s", event == nullptr ? "no event" : error.c_str());
			return 0;
		}
		return deliverEvent(parsed) ? 1 : 0;
	});
}

DIDO_EXPORT int zsim_request_create(int type, int code, int delay_ms)
{
	return exported("zsim_request_create", -1, [=]() {
		std::shared_ptr<ZRequest> request = ZRequestManager::shared().createRequestWithType(type);
		if (!request)
			return -1;
		// The lambda's copy of the shared pointer keeps the request alive until the delay is over.
		// Code 0 lowers its pending count, any other becomes its error code.
		globalQueue().asyncAfter(delay_ms / 1000.0, [request, code]() {
			if (code == 0)
				request->decPending();
			else
				request->setErrorCode(code, "scripted failure");
		});
		return (int) request->getId();
	});
}
