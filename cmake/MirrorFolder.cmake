# Makes TO hold the files of FROM (one level, as the asset pack is): each as
# a hard link, or a copy where the file system cannot link. A copy of the
# folder then copies the files themselves, unlike a symbolic link.
#
#   cmake -DFROM=<folder> -DTO=<folder> -P MirrorFolder.cmake

cmake_minimum_required(VERSION 3.22)
if(NOT FROM OR NOT TO)
  message(FATAL_ERROR "usage: cmake -DFROM=<folder> -DTO=<folder> -P MirrorFolder.cmake")
endif()
if(NOT EXISTS "${FROM}/manifest.json")
  message(STATUS "No asset pack at ${FROM}: the bundle goes without one")
  return()
endif()
# A link an earlier build left where the folder goes is removed, not followed.
if(IS_SYMLINK "${TO}")
  file(REMOVE "${TO}")
endif()
file(MAKE_DIRECTORY "${TO}")
file(GLOB _wanted RELATIVE "${FROM}" "${FROM}/*")
file(GLOB _present RELATIVE "${TO}" "${TO}/*")
foreach(_name IN LISTS _present)
  if(NOT _name IN_LIST _wanted)
    file(REMOVE_RECURSE "${TO}/${_name}")
  endif()
endforeach()
foreach(_name IN LISTS _wanted)
  if(IS_DIRECTORY "${FROM}/${_name}")
    message(FATAL_ERROR "${FROM}/${_name}: the pack holds files only")
  endif()
  file(REMOVE "${TO}/${_name}")
  file(CREATE_LINK "${FROM}/${_name}" "${TO}/${_name}" COPY_ON_ERROR)
endforeach()
