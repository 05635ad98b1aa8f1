#pragma once

// Defines a service's exported pair of the request protocol,
// <prefix>get_request_status and <prefix>delete_request, over the shared registry.

#include "ZRequest.h"
#include "services/runtime/Service.h"
#include "config.h"

#define ZREQUEST_EXPORTS(prefix) \
	DIDO_EXPORT int prefix##get_request_status(int id) \
	{ \
		return dido::platform::exported(#prefix "get_request_status", -1, \
			[id]() { return (int) dido::platform::ZRequestManager::shared().getRequestStatus(id); }); \
	} \
	DIDO_EXPORT void prefix##delete_request(int id) \
	{ \
		dido::platform::exportedVoid(#prefix "delete_request", \
			[id]() { dido::platform::ZRequestManager::shared().deleteRequest(id); }); \
	}
