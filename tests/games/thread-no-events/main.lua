-- Without the event module a failing thread posts nothing, and its error is
-- still there to read.
local t = require("testing")

t.eq("no event module", dido.event, nil)

local failing = dido.thread.newThread("\nerror('alone')")
t.eq("starts", failing:start(), true)
failing:wait()
t.eq("the error is kept", failing:getError(), "string:2: alone")

-- A thread that opens the event module itself gets its threaderror queued
-- there; the main state never polls it, and nothing breaks.
local opener = dido.thread.newThread("\nrequire('dido.event')\nerror('with events')")
opener:start()
opener:wait()
t.eq("the other error is kept too", opener:getError(), "string:3: with events")

t.done()
