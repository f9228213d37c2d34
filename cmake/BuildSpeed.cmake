# What keeps a build from a clean clone cheap. Almost every file of ours
# includes JUCE's module headers, and parsing them costs more than compiling
# the file's own code, so:
#  - the JUCE headers are precompiled once per configuration, on the plug-in's
#    library, and every program that links the library reuses that header;
#  - the files of one folder are compiled in unity batches, so the headers
#    are parsed once per batch rather than once per file. A batch pays about
#    seven CPU-seconds before its own code, half of it the system's time to
#    map the 330 MB precompiled header. The library, which tools/test.sh
#    compiles three times (Release and both sanitizers), takes batches four
#    times as large as the programs: most of its folders make one. The test
#    files keep small batches: their many file-local helpers would clash.
# JUCE's own module sources are neither precompiled nor batched: each is a
# unity file already and sets macros before its first include.

# 0 compiles every file on its own (for a developer who rebuilds one file at a
# time, or to find a file that leans on a neighbour's includes).
set(MARIVOLUTE_UNITY_BATCH 8 CACHE STRING "Files per unity batch (0: no batches)")
option(MARIVOLUTE_PRECOMPILED_JUCE "Precompile the JUCE module headers" ON)

# The JUCE headers the plug-in's library and everything that links it include.
set(MARIVOLUTE_PCH_HEADERS
  <juce_core/juce_core.h>
  <juce_events/juce_events.h>
  <juce_data_structures/juce_data_structures.h>
  <juce_graphics/juce_graphics.h>
  <juce_gui_basics/juce_gui_basics.h>
  <juce_gui_extra/juce_gui_extra.h>
  <juce_audio_basics/juce_audio_basics.h>
  <juce_audio_processors/juce_audio_processors.h>
  <juce_dsp/juce_dsp.h>)

# marivolute_unity_batches([LIBRARY] <sources>...)
# Puts the files of each folder into batches of MARIVOLUTE_UNITY_BATCH (four
# times that with LIBRARY) in the order given, so that a file added to one folder moves no other folder's
# batches. Files in different folders are never batched together. A file that
# cannot share a batch carries SKIP_UNITY_BUILD_INCLUSION in its folder's list.
# Source file properties belong to the calling directory: call it where the
# target is made.
function(marivolute_unity_batches)
  if(NOT MARIVOLUTE_UNITY_BATCH OR MARIVOLUTE_UNITY_BATCH LESS 2)
    return()
  endif()
  cmake_parse_arguments(_unity "LIBRARY" "" "" ${ARGN})
  set(_size ${MARIVOLUTE_UNITY_BATCH})
  if(_unity_LIBRARY)
    math(EXPR _size "${_size} * 4")
  endif()
  foreach(_file IN LISTS _unity_UNPARSED_ARGUMENTS)
    get_filename_component(_file "${_file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT _file MATCHES "\\.(cpp|cxx|cc)$")
      continue()
    endif()
    # X11's headers define None, Bool and Status as macros, which break any
    # JUCE code batched after them.
    file(STRINGS "${_file}" _x11 REGEX "^#include <X11/" LIMIT_COUNT 1)
    if(_x11)
      set_source_files_properties("${_file}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    get_filename_component(_dir "${_file}" DIRECTORY)
    file(RELATIVE_PATH _key "${PROJECT_SOURCE_DIR}" "${_dir}")
    string(MAKE_C_IDENTIFIER "${_key}" _key)
    if(NOT DEFINED _count_${_key})
      set(_count_${_key} 0)
    endif()
    math(EXPR _batch "${_count_${_key}} / ${_size}")
    set_source_files_properties("${_file}" PROPERTIES UNITY_GROUP "${_key}_${_batch}")
    math(EXPR _count_${_key} "${_count_${_key}} + 1")
  endforeach()
endfunction()

# marivolute_unity(<target>): batches by group, leaving every file without a
# group (JUCE's module sources, generated files) on its own.
# GCC takes every file of a batch but the batch itself for a header, and warns
# of a class there that holds a type from the file's anonymous namespace, as
# it would in a header shared by many files: in a batch the file is still
# compiled once, so the warning says nothing and is off.
function(marivolute_unity target)
  if(MARIVOLUTE_UNITY_BATCH AND NOT MARIVOLUTE_UNITY_BATCH LESS 2)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The library's precompiled JUCE headers, and the programs that reuse them.
# Reuse needs the same compile options and module settings as the library;
# every user of marivolute_shared has them.
function(marivolute_precompile_juce target)
  if(MARIVOLUTE_PRECOMPILED_JUCE)
    target_precompile_headers(${target} PRIVATE ${MARIVOLUTE_PCH_HEADERS})
  endif()
endfunction()

# A header precompiled for the library's -fPIC is refused by GCC in a file
# compiled with the -fPIE that CMake gives executables, so a program that
# reuses it compiles its own files with -fPIC too, given after CMake's -fPIE
# so that it wins (a PIE links such objects alike). The header's JUCE types
# carry the library's hidden visibility: the program's own types must too, or
# GCC warns of every struct of ours that holds one.
function(marivolute_reuse_juce_pch target)
  if(MARIVOLUTE_PRECOMPILED_JUCE)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM Marivolute
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

# JUCE's module sources in a target compile without the precompiled header.
# Under AddressSanitizer they keep its checks, which catch our calls that make
# JUCE read or write out of bounds, but leave out UndefinedBehaviorSanitizer's:
# those are for our code, and instrumenting JUCE's with them doubles the cost
# of compiling it (juce_gui_basics alone: 135 CPU-seconds against 73).
function(marivolute_juce_sources_unprecompiled)
  file(GLOB _juce_module_sources "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp")
  if(NOT _juce_module_sources)
    file(GLOB _juce_module_sources "/usr/share/juce/modules/juce_*/juce_*.cpp")
  endif()
  set_source_files_properties(${_juce_module_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  if(MARIVOLUTE_SANITIZE STREQUAL "address")
    set_source_files_properties(${_juce_module_sources} PROPERTIES COMPILE_OPTIONS -fno-sanitize=undefined)
  endif()
endfunction()

# Test programs compile their own code at -O1 in every configuration. What
# they check is the library's code, compiled as it ships; their own code
# needs no -O3, which costs half as much again to compile. -O1 still reuses
# the library's precompiled header (GCC refuses it at -O0) and keeps the
# tests quick to run. The option must come after the -O3 that JUCE's
# recommended flags bring through the library, so it comes from a library
# linked after it.
add_library(marivolute_test_code_flags INTERFACE)
target_compile_options(marivolute_test_code_flags INTERFACE -O1)
function(marivolute_test_code target)
  target_link_libraries(${target} PRIVATE marivolute_test_code_flags)
endfunction()
