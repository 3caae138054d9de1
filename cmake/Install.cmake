# Install rules: bin/ with the clients, lib/ with the versioned arm library,
# its CMake package and pkg-config file, include/zrlib/ with its C header,
# and libexec/zr70/ with the simulator host and the core it loads beside it.
include(CMakePackageConfigHelpers)

set(zr70_package_libexec ${CMAKE_INSTALL_LIBEXECDIR}/zr70)
file(RELATIVE_PATH zr70_bin_to_lib /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})

foreach(program Tavo armview democlient)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${zr70_bin_to_lib}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(TARGETS zrlib EXPORT zr70Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/zrlib/zrlib.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zrlib)
install(TARGETS simhost RUNTIME DESTINATION ${zr70_package_libexec})
install(TARGETS motcore LIBRARY DESTINATION ${zr70_package_libexec})
install(FILES ${CMAKE_BINARY_DIR}/share/zr70/kinema-seven-axis.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/zr70)

set(zr70_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zr70)
install(EXPORT zr70Targets NAMESPACE zr70:: DESTINATION ${zr70_cmake_dir})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zr70Config.cmake.in
  ${CMAKE_BINARY_DIR}/package/zr70Config.cmake INSTALL_DESTINATION ${zr70_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/zr70ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/zr70Config.cmake ${CMAKE_BINARY_DIR}/package/zr70ConfigVersion.cmake
  DESTINATION ${zr70_cmake_dir})

# The pkg-config file finds the prefix from its own place, so that a package
# installed with --prefix elsewhere still describes itself.
file(RELATIVE_PATH zr70_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" zr70_pc_to_prefix "${zr70_pc_to_prefix}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/zr70.pc.in ${CMAKE_BINARY_DIR}/package/zr70.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/zr70.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
