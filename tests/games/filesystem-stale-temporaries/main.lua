-- test.sh planted temporaries all over the save folder: by the time the game
-- runs, those of processes that are gone are gone, the others stay, and the
-- game's own files are untouched.
local t = require("testing")
local temporaries = require("temporaries")

t.eq("dead processes' temporaries are gone", temporaries.present(temporaries.stale, true), {})
t.eq("the others stay", temporaries.present(temporaries.kept, false), {})
t.eq("the deep folder is still there", dido.filesystem.isDirectory("a/b/c/d"), true)
t.done()
