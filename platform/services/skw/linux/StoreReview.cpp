/*
 * Answers the version from the scripted answers and records review requests in the journal,
 * showing nothing.
 */
#include "services/skw/StoreReview.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Journal.h"

namespace dido
{
namespace platform
{

namespace
{

class LinuxStoreReview : public StoreReview
{
public:
	std::string systemVersion() override { return answers()["os_version"].str("17.0"); }
	void requestReview() override { journal("storekit.requestReview"); }
};

} // anonymous

StoreReview &StoreReview::shared()
{
	// Never deleted, so the reference stays valid even during process exit.
	static LinuxStoreReview *store = new LinuxStoreReview;
	return *store;
}

} // platform
} // dido
