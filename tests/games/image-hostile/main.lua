-- Every file of the hostile table is refused with its own error, quickly,
-- or decodes when it is a well-made file of the same kind.
local t = require("testing")

local load = {image = dido.image.newImageData, compressed = dido.image.newCompressedData}

local rows = {}
for line in dido.filesystem.lines("hostile/hostile.txt") do
	local name, loader, expect = line:match("^([^\t]+)\t([^\t]+)\t(.+)$")
	if name then rows[#rows + 1] = {name = name, loader = loader, expect = expect} end
end
t.truthy("the table has rows", #rows >= 15)

-- The time bound is the process's own CPU time, so other work on the machine
-- does not count against a row.
for _, row in ipairs(rows) do
	local start = os.clock()
	local ok, result = pcall(load[row.loader], "hostile/" .. row.name)
	local seconds = os.clock() - start
	local w, h = row.expect:match("^ok (%d+)x(%d+)$")
	if w then
		t.eq(row.name .. " decodes", ok and {result:getDimensions()} or tostring(result), {tonumber(w), tonumber(h)})
	else
		t.eq(row.name .. " is refused", ok, false)
		local message = tostring(result)
		t.eq(row.name .. " message", message:sub(-#row.expect), row.expect)
	end
	t.truthy(row.name .. " within a second (" .. seconds .. " s)", seconds < 1)
end

t.done()
