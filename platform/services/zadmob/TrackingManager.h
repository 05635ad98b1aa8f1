#pragma once

// The system's tracking-permission prompt (App Tracking Transparency): asked
// once, the user's answer is kept and later requests answer at once.
// Back end: linux/ (the answer from the answers' ads.tracking, kept in the app
// home; present from system version 14 on).

#include <functional>

namespace dido
{
namespace platform
{

class TrackingManager
{
public:
	enum Status
	{
		STATUS_NOT_DETERMINED = 0,
		STATUS_RESTRICTED = 1,
		STATUS_DENIED = 2,
		STATUS_AUTHORIZED = 3
	};

	virtual ~TrackingManager() {}

	static TrackingManager &shared();

	// Whether the system has the prompt at all.
	virtual bool available() = 0;
	// The completion gets the status, later, on a queue.
	virtual void requestTrackingAuthorization(std::function<void(int status)> completion) = 0;
};

} // platform
} // dido
