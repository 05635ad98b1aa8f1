// The request pair of every asynchronous service. A service whose delete
// must also drop data of its own defines its pair itself instead.

#include "RequestExports.h"
#include "services/dido_services.h"

ZREQUEST_EXPORTS(gkw_)
ZREQUEST_EXPORTS(zfb_)
