# Every source file compiles on its own: it includes what it uses, rather
# than leaning on the precompiled JUCE headers or on the files batched before
# it. The build uses both, so it cannot tell; this check compiles each of our
# files of a program alone, with the program's flags, no precompiled header
# and no batch, as far as the compiler's front end (-fsyntax-only: no code is
# made, so nothing is linked or kept). tools/test.sh runs it:
#
#   cmake --build build --target marivolute_compile_alone
#
# Only files of this repository are checked; JUCE's module sources and
# generated files are not ours.

add_custom_target(marivolute_compile_alone)

# marivolute_compile_alone_check(<target>): adds the target's own .cpp files
# to the check, compiled with its include paths, definitions and options.
function(marivolute_compile_alone_check target)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_ours "")
  foreach(_file IN LISTS _sources)
    if(_file MATCHES "\\$<")
      continue()
    endif()
    get_filename_component(_file "${_file}" ABSOLUTE BASE_DIR "${_dir}")
    if(NOT _file MATCHES "\\.(cpp|cxx|cc)$")
      continue()
    endif()
    file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${_file}")
    if(_rel MATCHES "^\\.\\." OR _file MATCHES "^${PROJECT_BINARY_DIR}/")
      continue()
    endif()
    list(APPEND _ours "${_file}")
  endforeach()
  if(NOT _ours)
    return()
  endif()

  set(_check ${target}_compile_alone)
  add_library(${_check} OBJECT EXCLUDE_FROM_ALL ${_ours})
  target_include_directories(${_check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${_check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${_check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -fsyntax-only)
  # Nothing to cache: the front end's verdict is the product.
  set_target_properties(${_check} PROPERTIES UNITY_BUILD OFF CXX_COMPILER_LAUNCHER "")
  # Generated headers (the embedded resources) exist once the library is built.
  add_dependencies(${_check} Marivolute)
  add_dependencies(marivolute_compile_alone ${_check})
endfunction()
