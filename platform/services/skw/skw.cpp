// The store-review prompt, exported to scripts.

#include "StoreReview.h"
#include "services/dido_services.h"
#include "services/runtime/Service.h"
#include "config.h"

#include <cstdlib>

namespace dido
{
namespace platform
{

bool systemVersionAtLeast(const std::string &version, int major, int minor)
{
	char *end = nullptr;
	// strtol stops at the first non-digit: "10.3.1" gives a = 10 and b = 3, the rest ignored. "11"
	// leaves b at 0 and still passes 10.3 on its major number. Text without a leading number
	// counts as 0.
	long a = strtol(version.c_str(), &end, 10);
	long b = 0;
	if (end != nullptr && *end == '.')
		b = strtol(end + 1, nullptr, 10);
	return a > major || (a == major && b >= minor);
}

} // platform
} // dido

using namespace dido::platform;

DIDO_EXPORT void skw_request_review(void)
{
	exportedVoid("skw_request_review", []() {
		StoreReview &store = StoreReview::shared();
		// Below 10.3 the request ends in a log line, and the script gets no error.
		if (systemVersionAtLeast(store.systemVersion(), 10, 3))
			store.requestReview();
		else
			zlog("void skw_request_review(void)", "SKStoreReviewController not available in this OS version");
	});
}
