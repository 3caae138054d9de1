# Reference libraries of the benchmarks: Orocos KDL beside our kinematics and
# our rate control; the library's round trip runs the real host and core.
find_package(orocos_kdl REQUIRED)
foreach(bench kinematics_bench rmrc_bench)
  if(TARGET ${bench})
    target_include_directories(${bench} SYSTEM PRIVATE ${orocos_kdl_INCLUDE_DIRS})
    target_link_libraries(${bench} PRIVATE ${orocos_kdl_LIBRARIES})
  endif()
endforeach()
if(TARGET zrlib_roundtrip_bench)
  target_link_libraries(zrlib_roundtrip_bench PRIVATE zrlib)
  add_dependencies(zrlib_roundtrip_bench simhost motcore)
endif()
