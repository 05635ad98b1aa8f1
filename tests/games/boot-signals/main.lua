-- Boots, says so, and runs until the system asks it to quit.
print("booted")

function dido.quit()
	print("quit asked")
end
