# Build helpers shared by every folder of the tree.

function(zr_apply_sanitizer kind)
  if(kind STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif(kind STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  elseif(NOT kind STREQUAL "")
    message(FATAL_ERROR "ZR70_SANITIZE must be empty, address or thread")
  endif()
endfunction()

# Warnings for our own targets (not for third-party code).
option(ZR70_WERROR "Treat warnings of our own targets as errors (CI)" OFF)
function(zr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZR70_WERROR)
    # GCC's maybe-uninitialized reports values of std::optional through
    # inlined library code that are always set before use, and dangling-else
    # the test framework's own if-else assertion macros after a plain if:
    # warnings, not errors.
    target_compile_options(${target} PRIVATE -Werror
      $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized -Wno-error=dangling-else>)
  endif()
endfunction()

# One test program per tests/*_test.cpp file of a folder, each linked with
# the given libraries and labelled with the layer, so that a pass can pick
# layers (ctest -L core).
function(zr_add_tests label dir)
  if(NOT ZR70_TESTS)
    return()
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(src ${test_sources})
    get_filename_component(name ${src} NAME_WE)
    set(target ${label}_${name})
    add_executable(${target} ${src})
    zr_warnings(${target})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock Threads::Threads)
    # Tests that run a whole core (or host) share the arm's block words with
    # it without locks, as every client does: their label ends in "_live".
    set(labels ${label})
    file(READ ${src} text)
    if(text MATCHES "ini_sys\\(\\)|start_core\\(|LiveCoreEnvironment|zr_opn_arm\\([A-Za-z0-9_]|start_host")
      set(labels ${label}_live)
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${labels}" TIMEOUT 600)
  endforeach()
endfunction()

# The build's check that a layer includes only the layers below it: target's
# sources (and the headers beside them in dirs) may include project headers
# only from the given prefixes. The target builds after the check passes.
function(zr_layer_check target)
  cmake_parse_arguments(arg "" "" "DIRS;ALLOWED" ${ARGN})
  set(sources "")
  foreach(dir ${arg_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_layer.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${target} "-DALLOWED=${arg_ALLOWED}" "-DSOURCES=${sources}"
            -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of layer ${target}"
    VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_check)
endfunction()

# A test that runs a whole test program (all its tests in one process), as a
# developer does, besides the one-test-per-process runs of gtest_discover_tests.
function(zr_add_whole_test target label timeout)
  add_test(NAME ${target}.whole COMMAND ${target})
  set_tests_properties(${target}.whole PROPERTIES
    LABELS "${label}" TIMEOUT ${timeout} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
