local where = os.getenv("RAISE_IN")

if where == "main" then
	raise_unprintable()
end

function dido.load()
	if where == "load" then
		raise_unprintable()
	end
end

function dido.update()
	if where == "update" then
		raise_unprintable()
	end
end
