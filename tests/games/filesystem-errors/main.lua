main_ran = true
