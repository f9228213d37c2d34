# Checks that includes run one way between the rooms of Source/: a file may
# include headers of its own room and of the rooms before it in ROOMS, never
# of a room after it. Run as a test:
#
#   cmake -DSOURCE_DIR=<repo>/Source -DROOMS=Platform,Util,... [-DKNOWN_UPWARD=...] [-DSEALED=...] -P CheckRoomIncludes.cmake
#
# A file's room is the longest entry of ROOMS its path starts with, so a
# folder inside a room (e.g. "Processor/Presets") can be placed below the rest
# of that room. Quoted includes are resolved against the including file's
# folder, then against Source/; others (JUCE, the standard library, the
# generated BinaryData.h) are not ours and are skipped. Every offending line is
# listed.

cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR OR NOT ROOMS)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<dir> -DROOMS=<room,room,...> -P CheckRoomIncludes.cmake")
endif()
string(REPLACE "," ";" ROOMS "${ROOMS}")

# SEALED (optional): "<folder>|<header>|<name>" entries, comma-separated, the
# folder and header relative to SOURCE_DIR: no file under the folder includes
# the header, by itself or through any chain of our headers, nor names the
# word <name>. A part that must reach a class only through an interface (the
# engine designer's model and the processor) stays so. Every offending line
# is listed.
string(REPLACE "," ";" SEALED_ENTRIES "${SEALED}")

# KNOWN_UPWARD (optional): includes that still run upward on purpose while a
# move is under way, as "<file relative to SOURCE_DIR>|<include as written>",
# comma-separated. Each is reported while it is listed.
string(REPLACE "," ";" KNOWN_UPWARD_INCLUDES "${KNOWN_UPWARD}")
get_filename_component(_root_name "${SOURCE_DIR}" NAME)

function(room_of path out_room out_index)
  set(_best "")
  set(_best_index -1)
  set(_i 0)
  foreach(_room IN LISTS ROOMS)
    string(LENGTH "${_room}/" _len)
    string(LENGTH "${_best}" _best_len)
    string(SUBSTRING "${path}/" 0 ${_len} _head)
    if(_head STREQUAL "${_room}/" AND _len GREATER _best_len)
      set(_best "${_room}")
      set(_best_index ${_i})
    endif()
    math(EXPR _i "${_i} + 1")
  endforeach()
  set(${out_room} "${_best}" PARENT_SCOPE)
  set(${out_index} ${_best_index} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT _files)

set(_offences "")
set(_unplaced "")
set(_used_exceptions "")
foreach(_file IN LISTS _files)
  room_of("${_file}" _room _index)
  if(_index LESS 0)
    list(APPEND _unplaced "${_file}")
    continue()
  endif()
  get_filename_component(_dir "${_file}" DIRECTORY)

  file(STRINGS "${SOURCE_DIR}/${_file}" _lines)
  set(_line_no 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _line_no "${_line_no} + 1")
    if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(_written "${CMAKE_MATCH_1}")

    get_filename_component(_target "${_dir}/${_written}" ABSOLUTE BASE_DIR "${SOURCE_DIR}")
    if(NOT EXISTS "${_target}")
      get_filename_component(_target "${_written}" ABSOLUTE BASE_DIR "${SOURCE_DIR}")
      if(NOT EXISTS "${_target}")
        continue()
      endif()
    endif()
    file(RELATIVE_PATH _target_rel "${SOURCE_DIR}" "${_target}")
    if(_target_rel MATCHES "^\\.\\./")
      continue()
    endif()

    # Who includes whom, for the sealed folders.
    string(MAKE_C_IDENTIFIER "${_target_rel}" _target_key)
    list(APPEND _includers_${_target_key} "${_file}")
    string(MAKE_C_IDENTIFIER "${_file}" _file_key)
    list(APPEND _includes_${_file_key} "${_target_rel}|${_line_no}|${_written}")

    room_of("${_target_rel}" _target_room _target_index)
    if(_target_index GREATER _index)
      if("${_file}|${_written}" IN_LIST KNOWN_UPWARD_INCLUDES)
        list(APPEND _used_exceptions "${_file}|${_written}")
        message(STATUS "Known upward include, still to move: ${_root_name}/${_file}:${_line_no}: ${_written}")
      else()
        string(APPEND _offences "\n  ${_root_name}/${_file}:${_line_no}: ${_line}    (${_room} includes ${_target_room})")
      endif()
    endif()
  endforeach()
endforeach()

foreach(_exception IN LISTS KNOWN_UPWARD_INCLUDES)
  if(NOT _exception IN_LIST _used_exceptions)
    message(STATUS "No longer needed, remove from the known upward includes: ${_exception}")
  endif()
endforeach()

set(_failed FALSE)
foreach(_seal IN LISTS SEALED_ENTRIES)
  string(REPLACE "|" ";" _seal_parts "${_seal}")
  list(LENGTH _seal_parts _seal_count)
  if(NOT _seal_count EQUAL 3)
    message(FATAL_ERROR "SEALED entry \"${_seal}\" is not <folder>|<header>|<name>")
  endif()
  list(GET _seal_parts 0 _seal_folder)
  list(GET _seal_parts 1 _seal_header)
  list(GET _seal_parts 2 _seal_name)

  # Every file that reaches the header: the header, and whatever includes
  # one of those.
  set(_reaching "${_seal_header}")
  set(_queue "${_seal_header}")
  while(_queue)
    list(POP_FRONT _queue _reached)
    string(MAKE_C_IDENTIFIER "${_reached}" _reached_key)
    foreach(_includer IN LISTS _includers_${_reached_key})
      if(NOT _includer IN_LIST _reaching)
        list(APPEND _reaching "${_includer}")
        list(APPEND _queue "${_includer}")
      endif()
    endforeach()
  endwhile()

  set(_breaches "")
  foreach(_file IN LISTS _files)
    string(LENGTH "${_seal_folder}/" _folder_len)
    string(SUBSTRING "${_file}" 0 ${_folder_len} _head)
    if(NOT _head STREQUAL "${_seal_folder}/")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${_file}" _file_key)
    foreach(_include IN LISTS _includes_${_file_key})
      string(REPLACE "|" ";" _include_parts "${_include}")
      list(GET _include_parts 0 _target_rel)
      list(GET _include_parts 1 _line_no)
      list(GET _include_parts 2 _written)
      if(_target_rel IN_LIST _reaching)
        string(APPEND _breaches "\n  ${_root_name}/${_file}:${_line_no}: #include \"${_written}\"    (reaches ${_seal_header})")
      endif()
    endforeach()
    file(STRINGS "${SOURCE_DIR}/${_file}" _named REGEX "(^|[^A-Za-z0-9_])${_seal_name}([^A-Za-z0-9_]|$)")
    if(_named)
      file(STRINGS "${SOURCE_DIR}/${_file}" _lines)
      set(_line_no 0)
      foreach(_line IN LISTS _lines)
        math(EXPR _line_no "${_line_no} + 1")
        if(_line MATCHES "(^|[^A-Za-z0-9_])${_seal_name}([^A-Za-z0-9_]|$)")
          string(APPEND _breaches "\n  ${_root_name}/${_file}:${_line_no}: ${_line}    (names ${_seal_name})")
        endif()
      endforeach()
    endif()
  endforeach()
  if(_breaches)
    message(SEND_ERROR "Files under ${_seal_folder} that reach ${_seal_header} or name ${_seal_name}:${_breaches}")
    set(_failed TRUE)
  else()
    message(STATUS "Nothing under ${_seal_folder} reaches ${_seal_header} or names ${_seal_name}")
  endif()
endforeach()
if(_unplaced)
  list(JOIN _unplaced "\n  ${_root_name}/" _unplaced_text)
  message(SEND_ERROR "Files in no room (add their folder to the room list):\n  ${_root_name}/${_unplaced_text}")
  set(_failed TRUE)
endif()
if(_offences)
  list(JOIN ROOMS ", " _order)
  message(SEND_ERROR "Includes that run upward (room order, lowest first: ${_order}):${_offences}")
  set(_failed TRUE)
endif()
if(NOT _failed)
  list(LENGTH _files _count)
  message(STATUS "${_count} files, every include runs downward")
endif()
