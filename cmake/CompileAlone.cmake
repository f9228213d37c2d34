# Every source file compiles on its own: it includes what it uses, rather
# than leaning on the precompiled JUCE headers or on the files batched before
# it. The build uses both, so it cannot tell; this check compiles each of our
# files that the build compiles under a precompiled header or in a batch
# alone, with its program's flags, no precompiled header and no batch, as far
# as the compiler's front end (-fsyntax-only: no code is made, so nothing is
# linked or kept). tools/test.sh runs it:
#
#   cmake --build build --target marivolute_compile_alone
#
# A file the build already compiles alone (a program without the precompiled
# header and batches, such as the host and the resource generator) is left
# to the build, and a file of several programs is checked once. Only files
# of this repository are checked; JUCE's module sources and generated files
# are not ours.
#
# Compiling a file alone costs the parse of every JUCE header it reads, about
# 4.6 CPU-seconds a file. The launcher (CompileAloneLauncher.sh) keys each
# file on what decides its verdict: the compiler, the flags, the text of our
# files it may read (followed through their includes), and for each include
# from elsewhere its name, the file found and the Debian package and version
# that installed it (the preprocessed text where no package did). It compiles
# only a file whose key is not in the committed record
# cmake/compile-alone-passed.txt or this build folder's own. After a full
# pass the record is rewritten with the current keys: committed with a
# change, it lets a fresh clone (CI's) skip every file the change did not
# touch, on a machine with other point releases too, as long as they are of
# packages the file does not include from. A failure is never written down,
# so a fault is always reported anew, and warnings are the build's to report,
# not repeated here.
#
# What the key cannot see: a point release that takes away, behind another
# package's header, something a file uses without including it. glibc
# 2.36-9+deb12u15's <sys/mount.h> no longer includes <fcntl.h>: a file that
# calls open() and includes only a library's header that includes
# <sys/mount.h> keeps its key, and fails alone only once it, the packages it
# includes from or the compiler change. The builds still compile every file
# under the new headers, in batches.

set(MARIVOLUTE_COMPILE_ALONE_RECORD "${PROJECT_SOURCE_DIR}/cmake/compile-alone-passed.txt")
# A build folder keeps each file's key until the file is compiled again, and
# the record is written from those keys: a launcher that keys files anew must
# run every file again, or an older folder writes keys no fresh clone makes.
# The check's flags carry the launcher's own hash, so a new launcher is a
# new command for every file (and part of every key).
set(_marivolute_alone_tools "${PROJECT_SOURCE_DIR}/cmake/CompileAloneLauncher.sh" "${PROJECT_SOURCE_DIR}/cmake/CompileAloneInputs.awk")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_marivolute_alone_tools})
set(_marivolute_alone_tools_text "")
foreach(_tool IN LISTS _marivolute_alone_tools)
  file(SHA256 "${_tool}" _tool_hash)
  string(APPEND _marivolute_alone_tools_text "${_tool_hash}")
endforeach()
string(SHA256 _marivolute_alone_tools_hash "${_marivolute_alone_tools_text}")
string(SUBSTRING "${_marivolute_alone_tools_hash}" 0 16 _marivolute_alone_tools_hash)
set(_marivolute_alone_state "${PROJECT_BINARY_DIR}/compile_alone")
set(_marivolute_alone_list "${_marivolute_alone_state}/sources.txt")
file(WRITE "${_marivolute_alone_list}" "")
add_custom_target(marivolute_compile_alone
  COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/CompileAloneLauncher.sh" --write
          "${MARIVOLUTE_COMPILE_ALONE_RECORD}" "${_marivolute_alone_state}/verdicts" "${_marivolute_alone_list}"
  VERBATIM)

# True when the build compiles file (a source of target, from its folder dir)
# without a precompiled header and outside any batch.
function(_marivolute_compiled_alone out target dir file)
  get_target_property(_pch ${target} PRECOMPILE_HEADERS)
  get_target_property(_reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(_unity ${target} UNITY_BUILD)
  get_source_file_property(_skip_pch "${file}" DIRECTORY "${dir}" SKIP_PRECOMPILE_HEADERS)
  get_source_file_property(_skip_unity "${file}" DIRECTORY "${dir}" SKIP_UNITY_BUILD_INCLUSION)
  set(_alone TRUE)
  if((_pch OR _reuse) AND NOT _skip_pch)
    set(_alone FALSE)
  endif()
  if(_unity AND NOT _skip_unity)
    set(_alone FALSE)
  endif()
  set(${out} ${_alone} PARENT_SCOPE)
endfunction()

# marivolute_compile_alone_check(<target>...): adds the targets' own .cpp
# files that need it to the check, each compiled with its target's include
# paths, definitions and options. Give the targets that compile their files
# alone first, so that a file they share with another is not checked again.
function(marivolute_compile_alone_check)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_dir ${target} SOURCE_DIR)
    get_property(_covered GLOBAL PROPERTY MARIVOLUTE_COMPILE_ALONE_COVERED)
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
      if("${_file}" IN_LIST _covered)
        continue()
      endif()
      list(APPEND _covered "${_file}")
      _marivolute_compiled_alone(_alone ${target} "${_dir}" "${_file}")
      if(NOT _alone)
        list(APPEND _ours "${_file}")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY MARIVOLUTE_COMPILE_ALONE_COVERED "${_covered}")
    if(NOT _ours)
      continue()
    endif()

    set(_check ${target}_compile_alone)
    add_library(${_check} OBJECT EXCLUDE_FROM_ALL ${_ours})
    target_include_directories(${_check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${_check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${_check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -fsyntax-only -w
      -DMARIVOLUTE_COMPILE_ALONE_KEYS=${_marivolute_alone_tools_hash})
    set_target_properties(${_check} PROPERTIES UNITY_BUILD OFF
      CXX_COMPILER_LAUNCHER "bash;${PROJECT_SOURCE_DIR}/cmake/CompileAloneLauncher.sh;${MARIVOLUTE_COMPILE_ALONE_RECORD};${_marivolute_alone_state}/verdicts;${PROJECT_SOURCE_DIR};${PROJECT_BINARY_DIR}")
    foreach(_file IN LISTS _ours)
      file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${_file}")
      file(APPEND "${_marivolute_alone_list}" "${_rel}\n")
    endforeach()
    # The generated headers (the embedded resources) come first.
    add_dependencies(${_check} MarivoluteBinaryData)
    add_dependencies(marivolute_compile_alone ${_check})
  endforeach()
endfunction()
