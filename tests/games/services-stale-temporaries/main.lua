-- test.sh planted temporaries in the stores' folders: those of processes that
-- are gone go with the first service call, the others stay.
local t = require("testing")
local services = require("services")
local temporaries = require("temporaries")
local C = services.C

t.eq("planted: before any service call all are there", temporaries.present(temporaries.stale, false), {})
t.eq("the cloud is not available before initialising", C.zcloud_get_status(), false)
t.eq("dead processes' temporaries are gone", temporaries.present(temporaries.stale, true), {})
t.eq("the others stay", temporaries.present(temporaries.kept, false), {})
t.done()
