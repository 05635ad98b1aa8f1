# Build helpers shared by every engine target.
#
# dido_add_module(<name> SOURCES ... DEPS ... [LUA_SCRIPTS ...])
#   A module in engine/modules/<name>/, built as the static library dido_<name>.
#   DEPS: engine targets by short name (common, platform, a library such as
#   ddsparse, another module), any CMake target, a library path, or else a
#   pkg-config module, looked up here on first use.
#   LUA_SCRIPTS: the chunks in engine/scripts/ the module runs, compiled in and
#   found by file name at run time.
# dido_add_library(<name> ...): the same for common, platform and engine/libraries.
# dido_flavour(<target> <suffix> FLAGS ...): a copy of an engine target and of the
#   engine targets it needs, built with other flags (the thread-sanitizer tests).
# dido_gl_backend(<target> <sources>...), dido_sees_gl_loader(<target>): who
#   sees the GL loader's header (below).
# dido_link_engine(<target> <engine targets>...): links them whole, so that names
#   scripts resolve through the FFI stay in the executable.

set(DIDO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(DIDO_WERROR)
	list(APPEND DIDO_WARNINGS -Werror)
endif()
set(DIDO_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

function(dido_target_options target)
	target_compile_options(${target} PRIVATE ${DIDO_WARNINGS})
	if(DIDO_SANITIZE)
		target_compile_options(${target} PRIVATE ${DIDO_SAN_FLAGS})
		target_link_options(${target} PRIVATE ${DIDO_SAN_FLAGS})
	endif()
endfunction()

# A pkg-config module as an imported target, found once for the whole build.
function(dido_pkg_config module out)
	string(MAKE_C_IDENTIFIER "DIDO_PC_${module}" prefix)
	if(NOT TARGET PkgConfig::${prefix})
		pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET GLOBAL ${module})
	endif()
	set(${out} PkgConfig::${prefix} PARENT_SCOPE)
endfunction()

function(dido_resolve_deps engine_out other_out)
	set(engine "")
	set(other "")
	get_property(known GLOBAL PROPERTY DIDO_KNOWN_TARGETS)
	foreach(dep IN LISTS ARGN)
		if("dido_${dep}" IN_LIST known OR TARGET dido_${dep})
			list(APPEND engine dido_${dep})
		elseif(TARGET ${dep} OR IS_ABSOLUTE "${dep}" OR dep MATCHES "::")
			list(APPEND other ${dep})
		else()
			dido_pkg_config(${dep} imported)
			list(APPEND other ${imported})
		endif()
	endforeach()
	set(${engine_out} ${engine} PARENT_SCOPE)
	set(${other_out} ${other} PARENT_SCOPE)
endfunction()

function(dido_add_library name)
	cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;DEPS;LUA_SCRIPTS")
	if(A_UNPARSED_ARGUMENTS)
		message(FATAL_ERROR "dido_add_library(${name}): unknown arguments ${A_UNPARSED_ARGUMENTS}")
	endif()
	set(target dido_${name})
	set(sources "")
	foreach(src IN LISTS A_SOURCES)
		get_filename_component(abs ${src} ABSOLUTE)
		list(APPEND sources ${abs})
	endforeach()
	dido_resolve_deps(engine other ${A_DEPS})
	if(A_LUA_SCRIPTS)
		foreach(script IN LISTS A_LUA_SCRIPTS)
			set_property(GLOBAL APPEND PROPERTY DIDO_LUA_SCRIPTS ${CMAKE_SOURCE_DIR}/engine/scripts/${script})
		endforeach()
		list(APPEND engine dido_scripts)
	endif()
	add_library(${target} STATIC ${sources})
	target_link_libraries(${target} PUBLIC ${engine} ${other})
	dido_target_options(${target})
	set_target_properties(${target} PROPERTIES DIDO_SOURCES "${sources}" DIDO_ENGINE_DEPS "${engine}"
		DIDO_OTHER_DEPS "${other}")
	set_property(GLOBAL APPEND PROPERTY DIDO_ENGINE_TARGETS ${target})
endfunction()

function(dido_add_module name)
	get_property(modules GLOBAL PROPERTY DIDO_MODULES)
	if(NOT name IN_LIST modules)
		message(FATAL_ERROR "module ${name} is not in engine/modules/modules.h")
	endif()
	dido_add_library(${name} ${ARGN})
endfunction()

# dido_gl_backend(<target> <sources>...): the sources of the target that see
# the GL loader's header and link the loader; no other source of it can.
# Source properties belong to a folder: each folder that builds the back end
# sets them.
function(dido_gl_sources_see_loader)
	get_property(glad GLOBAL PROPERTY DIDO_GLAD_INCLUDE)
	set_source_files_properties(${ARGN} PROPERTIES INCLUDE_DIRECTORIES ${glad})
endfunction()

# dido_sees_gl_loader(<target>): a target outside the engine that calls GL
# itself (the units, the benchmarks' plain sides) sees the loader's header.
function(dido_sees_gl_loader target)
	get_property(glad GLOBAL PROPERTY DIDO_GLAD_INCLUDE)
	target_include_directories(${target} SYSTEM PRIVATE ${glad})
endfunction()

function(dido_gl_backend target)
	set(sources "")
	foreach(src IN LISTS ARGN)
		get_filename_component(abs ${src} ABSOLUTE)
		list(APPEND sources ${abs})
	endforeach()
	dido_gl_sources_see_loader(${sources})
	set_target_properties(${target} PROPERTIES DIDO_GL_SOURCES "${sources}")
	target_link_libraries(${target} PUBLIC $<LINK_ONLY:dido_glad>)
	add_dependencies(${target} dido_glad dido_gltypes_header)
endfunction()

function(dido_flavour target suffix)
	cmake_parse_arguments(PARSE_ARGV 2 A "" "" "FLAGS")
	set(copy ${target}_${suffix})
	if(TARGET ${copy})
		return()
	endif()
	get_target_property(sources ${target} DIDO_SOURCES)
	get_target_property(engine ${target} DIDO_ENGINE_DEPS)
	get_target_property(other ${target} DIDO_OTHER_DEPS)
	get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
	add_library(${copy} STATIC ${sources})
	# A generated source (the GL loader) is made by a rule of the original's
	# folder, which the copy's compiles do not otherwise wait for.
	add_dependencies(${copy} ${target})
	get_target_property(gl_sources ${target} DIDO_GL_SOURCES)
	if(gl_sources)
		dido_gl_sources_see_loader(${gl_sources})
		target_link_libraries(${copy} PUBLIC $<LINK_ONLY:dido_glad_${suffix}>)
		dido_flavour(dido_glad ${suffix} FLAGS ${A_FLAGS})
	endif()
	set(deps "")
	foreach(dep IN LISTS engine)
		get_target_property(dep_sources ${dep} DIDO_SOURCES)
		if(dep STREQUAL "dido_scripts")
			list(APPEND deps ${dep})
		else()
			dido_flavour(${dep} ${suffix} FLAGS ${A_FLAGS})
			list(APPEND deps ${dep}_${suffix})
		endif()
	endforeach()
	target_link_libraries(${copy} PUBLIC ${deps} ${other})
	if(includes)
		target_include_directories(${copy} PUBLIC ${includes})
	endif()
	target_compile_options(${copy} PRIVATE ${DIDO_WARNINGS} ${A_FLAGS})
endfunction()

# Each archive once, whole, ahead of everything else on the link line (CMake's
# own whole-archive feature repeats archives that need each other); the plain
# links after it bring the archives' own dependencies.
function(dido_link_engine target)
	target_link_libraries(${target} PRIVATE ${ARGN})
	set(files "")
	foreach(lib IN LISTS ARGN)
		list(APPEND files "$<TARGET_FILE:${lib}>")
	endforeach()
	target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
	set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()
