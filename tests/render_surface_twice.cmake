# Renders the panel surface in two separate processes and fails unless the
# two PNG files hold the same bytes: the texture is placed by an integer
# hash only, so nothing may depend on the run.
#   cmake -DRENDER=<marivolute-render> -DOUT=<folder> -P render_surface_twice.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
foreach(run a b)
  execute_process(COMMAND "${RENDER}" surface --size 333x187 --scale 1.25 --png "${OUT}/${run}.png"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "marivolute-render surface failed (${rc})")
  endif()
endforeach()
file(SIZE "${OUT}/a.png" size)
if(size LESS 1000)
  message(FATAL_ERROR "the surface PNG is only ${size} bytes")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/a.png" "${OUT}/b.png" RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "two runs of the surface render differ")
endif()
message(STATUS "two surface renders, ${size} bytes each, are identical")
