# Reference libraries of the benchmarks: Orocos KDL beside our kinematics.
if(TARGET kinematics_bench)
  find_package(orocos_kdl REQUIRED)
  target_include_directories(kinematics_bench SYSTEM PRIVATE ${orocos_kdl_INCLUDE_DIRS})
  target_link_libraries(kinematics_bench PRIVATE ${orocos_kdl_LIBRARIES})
endif()
# The library's round trip runs the real simulator host and core.
if(TARGET zrlib_roundtrip_bench)
  target_link_libraries(zrlib_roundtrip_bench PRIVATE zrlib)
  add_dependencies(zrlib_roundtrip_bench simhost motcore)
endif()
