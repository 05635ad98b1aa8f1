# Generates the GL loader with Debian's glad 2 generator: desktop GL up to 4.3
# (compatibility) and OpenGL ES up to 3.2 over one set of function pointers,
# with only the extensions the renderer asks about.
# Inputs: GLAD (the generator), OUT (output folder), EXTENSIONS (comma list).
execute_process(
	COMMAND ${GLAD} --out-path ${OUT} --api "gl:compatibility=4.3,gles2=3.2"
		--extensions ${EXTENSIONS} --merge --reproducible --quiet c
	RESULT_VARIABLE result
	OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0 OR NOT EXISTS ${OUT}/src/gl.c)
	message(FATAL_ERROR "glad could not generate the GL loader (is python3-glad installed?)")
endif()
