# Reference libraries of the benchmarks: Orocos KDL beside our kinematics.
if(TARGET kinematics_bench)
  find_package(orocos_kdl REQUIRED)
  target_include_directories(kinematics_bench SYSTEM PRIVATE ${orocos_kdl_INCLUDE_DIRS})
  target_link_libraries(kinematics_bench PRIVATE ${orocos_kdl_LIBRARIES})
endif()
