-- Run under several folder names; the last argument is the identity the name must give.
local t = require("testing")
local fs = dido.filesystem
local expected = arg[#arg]

t.eq("identity", fs.getIdentity(), expected)
t.eq("save directory", fs.getSaveDirectory(), os.getenv("DIDO_APP_HOME") .. "/Library/Application Support/DIDO/" .. expected)
t.done()
