print("inner main ran")
