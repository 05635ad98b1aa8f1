-- A module of the game, found by require through the game's folders.
local mod = {name = "mod"}
mod.source = debug.getinfo(1, "S").source
return mod
