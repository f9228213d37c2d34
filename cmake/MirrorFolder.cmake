# Makes TO hold the files of FROM, folder by folder: each as a hard link, or
# a copy where the file system cannot link. A copy of the folder then copies
# the files themselves, unlike a symbolic link to FROM.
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
# Made anew each time (the pack is some eighty files): a link an earlier build
# left where the folder goes is removed, not followed.
if(IS_SYMLINK "${TO}")
  file(REMOVE "${TO}")
else()
  file(REMOVE_RECURSE "${TO}")
endif()
file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${FROM}" "${FROM}/*")
foreach(_name IN LISTS _files)
  get_filename_component(_dir "${TO}/${_name}" DIRECTORY)
  file(MAKE_DIRECTORY "${_dir}")
  file(CREATE_LINK "${FROM}/${_name}" "${TO}/${_name}" COPY_ON_ERROR)
endforeach()
