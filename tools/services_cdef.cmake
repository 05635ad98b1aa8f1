# Preprocesses the services' C headers into one file of declarations that
# LuaJIT's ffi.cdef accepts (no directives, no system headers).
set(text "")
foreach(header IN LISTS HEADERS)
	execute_process(COMMAND ${CC} -E -P -DDIDO_SERVICES_CDEF -x c ${header}
		OUTPUT_VARIABLE out RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "could not preprocess ${header}")
	endif()
	string(APPEND text "${out}")
endforeach()
file(WRITE ${OUT}.tmp "${text}")
file(RENAME ${OUT}.tmp ${OUT})
