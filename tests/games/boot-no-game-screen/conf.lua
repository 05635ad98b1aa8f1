-- What the boot does when it finds no game: the no-game chunk installs its
-- configuration and callbacks before the configuration is read.
require("dido.nogame")()
