error("not a game")
