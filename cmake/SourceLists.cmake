# Explicit source lists. Each folder that holds compiled files (a "room")
# names them in its own sources.cmake:
#
#   set(ROOM_SOURCES
#     First.cpp
#     Sub/Second.cpp)
#
# paths relative to that folder. marivolute_room_sources reads the lists of
# the rooms it is given and stops the configure when a list names a file that
# does not exist, or when a .cpp under the root is named by no list: a file
# nobody listed is neither silently left out nor silently pulled in.

function(_marivolute_relative out path)
  file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${path}")
  set(${out} "${_rel}" PARENT_SCOPE)
endfunction()

# marivolute_room_sources(<out-var> ROOT <dir> ROOMS <room>...)
# <room> is a folder relative to ROOT ("." for ROOT itself). Sets <out-var> to
# the absolute paths of every listed file, in room order.
function(marivolute_room_sources out_var)
  cmake_parse_arguments(ARG "" "ROOT" "ROOMS" ${ARGN})
  if(NOT ARG_ROOT OR NOT ARG_ROOMS)
    message(FATAL_ERROR "marivolute_room_sources: ROOT and ROOMS are required")
  endif()

  set(_all "")
  set(_problems "")
  set(_room_dirs "")
  foreach(_room IN LISTS ARG_ROOMS)
    if(_room STREQUAL ".")
      set(_dir "${ARG_ROOT}")
    else()
      set(_dir "${ARG_ROOT}/${_room}")
    endif()
    list(APPEND _room_dirs "${_dir}")
    _marivolute_relative(_list_name "${_dir}/sources.cmake")
    if(NOT EXISTS "${_dir}/sources.cmake")
      string(APPEND _problems "\n  ${_list_name} is missing")
      continue()
    endif()
    set(ROOM_SOURCES "")
    include("${_dir}/sources.cmake")
    foreach(_file IN LISTS ROOM_SOURCES)
      if(NOT EXISTS "${_dir}/${_file}")
        string(APPEND _problems "\n  ${_list_name} names ${_file}, which does not exist")
      else()
        list(APPEND _all "${_dir}/${_file}")
      endif()
    endforeach()
  endforeach()

  # The guard: every .cpp below the root must be named by some list. The glob
  # only checks; it never decides what is compiled. CONFIGURE_DEPENDS reruns
  # the check when a file appears, so a new unlisted file fails the next build.
  file(GLOB_RECURSE _present CONFIGURE_DEPENDS "${ARG_ROOT}/*.cpp")
  foreach(_file IN LISTS _present)
    list(FIND _all "${_file}" _at)
    if(_at GREATER -1)
      continue()
    endif()
    # The owner is the deepest listed room that holds the file.
    set(_owner "")
    foreach(_dir IN LISTS _room_dirs)
      string(LENGTH "${_dir}/" _len)
      string(SUBSTRING "${_file}" 0 ${_len} _head)
      string(LENGTH "${_owner}" _owner_len)
      if(_head STREQUAL "${_dir}/" AND _len GREATER _owner_len)
        set(_owner "${_dir}")
      endif()
    endforeach()
    _marivolute_relative(_rel "${_file}")
    get_filename_component(_file_dir "${_file}" DIRECTORY)
    if(_owner STREQUAL ARG_ROOT AND NOT _file_dir STREQUAL ARG_ROOT)
      set(_owner "") # a new folder under the root wants a room of its own
    endif()
    if(_owner)
      _marivolute_relative(_owner_list "${_owner}/sources.cmake")
      string(APPEND _problems "\n  ${_rel} is in no source list: add it to ${_owner_list}")
    else()
      string(APPEND _problems "\n  ${_rel} is in no room: give its folder a sources.cmake and add the folder to the room list")
    endif()
  endforeach()

  if(_problems)
    message(FATAL_ERROR "Source lists do not match the files on disk:${_problems}")
  endif()
  set(${out_var} "${_all}" PARENT_SCOPE)
endfunction()
