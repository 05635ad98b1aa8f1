error("from a file")
