-- Without the image module a BMFont cannot load its pages; TrueType still works.
local t = require("testing")

t.eq("no image module", dido.image, nil)
dido.filesystem.write("x.fnt", "info unicode=0\npage id=0 file=x_0.png\nchar id=65 width=1 height=1\n")
t.errors("pages need the image module", function() dido.font.newRasterizer("x.fnt") end, "Image module not loaded!", true)
t.errors("page names need it too", function() dido.font.newBMFontRasterizer("x.fnt", "x_0.png") end, "dido.image", true)
t.eq("the built-in font needs nothing more", dido.font.newRasterizer():getGlyphCount(), 268)

t.done()
