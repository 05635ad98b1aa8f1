-- Pushes n events, each naming this thread and its place in the order.
local id, n = ...
require("dido.event")
for i = 1, n do
	dido.event.push("work", id, i, "w" .. id .. "-" .. i, i % 2 == 0, i, i)
end
