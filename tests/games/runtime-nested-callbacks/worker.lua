-- The same nesting on a Lua thread, reported through the channel.
local out = ...
require("dido.physics")
require("dido.image")
local nesting = require("nesting")
for _, r in ipairs(nesting.run()) do out:push(r) end
out:push(table.concat(nesting.shallow(), " "))
out:push("done")
