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
# layers (ctest -L core):
#   zr_add_tests(<label> <dir> <library>... [LIVE <test>... | ALL_LIVE]
#                [LABELLED <other label> <test>...] [WHOLE])
# Tests that run a whole core (or host) share the arm's block words with it
# without locks, as every client does: their label is <label>_live. LIVE names
# those programs by their file's name (without .cpp); ALL_LIVE says every
# program of the folder is one. LABELLED names programs of the folder that
# carry another label than the folder's (a program is named for its label:
# <label>_<file>). WHOLE also runs each program whole, all its tests in one
# process, under its label (never the live one).
function(zr_add_tests label dir)
  if(NOT ZR70_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "ALL_LIVE;WHOLE" "" "LIVE;LABELLED" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  set(names "")
  foreach(src ${test_sources})
    get_filename_component(name ${src} NAME_WE)
    list(APPEND names ${name})
  endforeach()
  set(other_label "")
  set(other_names "")
  if(arg_LABELLED)
    list(POP_FRONT arg_LABELLED other_label)
    set(other_names ${arg_LABELLED})
  endif()
  foreach(name ${arg_LIVE} ${other_names})
    if(NOT name IN_LIST names)
      message(FATAL_ERROR "zr_add_tests(${label}): no ${dir}/${name}.cpp for ${name}")
    endif()
  endforeach()
  foreach(src ${test_sources})
    get_filename_component(name ${src} NAME_WE)
    set(program_label ${label})
    if(name IN_LIST other_names)
      set(program_label ${other_label})
    endif()
    set(target ${program_label}_${name})
    add_executable(${target} ${src})
    zr_warnings(${target})
    zr_outside_levels(${target})
    target_link_libraries(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest_main GTest::gmock Threads::Threads)
    set(labels ${program_label})
    if(arg_ALL_LIVE OR name IN_LIST arg_LIVE)
      set(labels ${program_label}_live)
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${labels}" TIMEOUT 600)
    if(arg_WHOLE)
      zr_add_whole_test(${target} ${program_label} 600)
    endif()
  endforeach()
endfunction()

# The levels of the tree (cmake/Levels.cmake lists them). A level is a folder
# of the project, named by its path from the root; it may include its own
# files and what the levels it uses expose, and nothing else:
#   zr_level(<folder> [PUBLIC <level>...] [PRIVATE <level>...] [EXPOSES <file>...])
# PUBLIC levels are those its own headers include, so that whoever uses this
# level reaches them too; PRIVATE ones only its sources use. EXPOSES narrows
# what the level shows to its users to the files named (by default every
# header of the folder): files of the folder, or single files of a level it
# uses that it passes on to its users. A level uses only levels declared before it.
# Each level gets two views in the build tree, folders of links to its
# headers: its own (every header of the folder) and the one it exposes. The
# libraries and programs of the level (zr_level_target) are compiled with its
# own view and the views of the levels it uses, and give their users the view
# it exposes, so that an include the level may not use does not compile where
# the compiler can see it; and the build checks every include of the folder's
# files (cmake/check_includes.cmake) before it compiles them.
function(zr_level folder)
  cmake_parse_arguments(arg "" "" "PUBLIC;PRIVATE;EXPOSES" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zr_level(${folder}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/${folder})
  if(NOT IS_DIRECTORY ${dir})
    message(FATAL_ERROR "zr_level(${folder}): no such folder")
  endif()
  string(MAKE_C_IDENTIFIER ${folder} id)
  get_property(known GLOBAL PROPERTY ZR_LEVELS)
  if(folder IN_LIST known)
    message(FATAL_ERROR "zr_level(${folder}): declared twice")
  endif()

  # What the level may include: its own files, and what each level it uses
  # shows (a used level's PUBLIC levels show through it).
  set(allowed ${folder}/)
  set(reach "")
  foreach(kind PUBLIC PRIVATE)
    foreach(used ${arg_${kind}})
      if(NOT used IN_LIST known)
        message(FATAL_ERROR "zr_level(${folder}): ${used} is not a level declared before it")
      endif()
      string(MAKE_C_IDENTIFIER ${used} used_id)
      get_property(used_reach GLOBAL PROPERTY ZR_LEVEL_REACH_${used_id})
      list(APPEND allowed ${used_reach})
      if(kind STREQUAL "PUBLIC")
        list(APPEND reach ${used_reach})
      endif()
    endforeach()
  endforeach()
  if(arg_EXPOSES)
    foreach(file ${arg_EXPOSES})
      get_filename_component(file_dir ${file} DIRECTORY)
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${file} OR NOT (file_dir STREQUAL folder OR "${file_dir}/" IN_LIST allowed))
        message(FATAL_ERROR "zr_level(${folder}): exposes ${file}, which is not a file of the folder or of a level it uses")
      endif()
    endforeach()
    list(PREPEND reach ${arg_EXPOSES})
  else()
    list(PREPEND reach ${folder}/)
  endif()
  list(REMOVE_DUPLICATES allowed)
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL APPEND PROPERTY ZR_LEVELS ${folder})
  set_property(GLOBAL PROPERTY ZR_LEVEL_REACH_${id} ${reach})

  # The views: links to single headers, so that no path through a view
  # ("core/model/../state/...") reaches a file the view does not hold.
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.hpp ${dir}/*.h)
  set(views ${CMAKE_BINARY_DIR}/zr_levels/${id})
  file(REMOVE_RECURSE ${views})
  file(MAKE_DIRECTORY ${views}/own/${folder})
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${views}/own/${folder}/${name} SYMBOLIC)
  endforeach()
  if(arg_EXPOSES)
    foreach(file ${arg_EXPOSES})
      get_filename_component(file_dir ${file} DIRECTORY)
      file(MAKE_DIRECTORY ${views}/exposed/${file_dir})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${file} ${views}/exposed/${file} SYMBOLIC)
    endforeach()
    set(exposed_view ${views}/exposed)
  else()
    set(exposed_view ${views}/own)
  endif()
  add_library(zr_level_${id} INTERFACE)
  target_include_directories(zr_level_${id} INTERFACE ${exposed_view})
  foreach(used ${arg_PUBLIC})
    string(MAKE_C_IDENTIFIER ${used} used_id)
    target_link_libraries(zr_level_${id} INTERFACE zr_level_${used_id})
  endforeach()
  add_library(zr_level_${id}_own INTERFACE)
  target_include_directories(zr_level_${id}_own INTERFACE ${views}/own)
  foreach(used ${arg_PUBLIC} ${arg_PRIVATE})
    string(MAKE_C_IDENTIFIER ${used} used_id)
    target_link_libraries(zr_level_${id}_own INTERFACE zr_level_${used_id})
  endforeach()

  # The check, run before anything of the level compiles.
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp ${dir}/*.h)
  set(stamp ${CMAKE_BINARY_DIR}/zr_levels/${id}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLEVEL=${folder} -DROOT=${CMAKE_SOURCE_DIR} "-DALLOWED=${allowed}"
            "-DSOURCES=${sources}" -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of level ${folder}"
    VERBATIM)
  add_custom_target(zr_level_${id}_check DEPENDS ${stamp})
endfunction()

# Makes target (a library or program whose sources lie in the level's folder)
# part of the level: compiled with what the level may include, showing its
# users what the level exposes, and built after the level's check.
function(zr_level_target target folder)
  get_property(known GLOBAL PROPERTY ZR_LEVELS)
  if(NOT folder IN_LIST known)
    message(FATAL_ERROR "zr_level_target(${target}): ${folder} is not a level")
  endif()
  string(MAKE_C_IDENTIFIER ${folder} id)
  get_target_property(sources ${target} SOURCES)
  foreach(src ${sources})
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(src_dir ${src} DIRECTORY)
    if(NOT src_dir STREQUAL ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "zr_level_target(${target}): ${src} is not in the level's folder ${folder}")
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:zr_level_${id}_own>
                        INTERFACE $<BUILD_INTERFACE:zr_level_${id}>)
  add_dependencies(${target} zr_level_${id}_check)
endfunction()

# Tests and benchmarks stand outside the levels: they reach the code they
# test, its internal headers and each other's fixtures from the project root.
function(zr_outside_levels target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# A test that runs a whole test program (all its tests in one process), as a
# developer does, besides the one-test-per-process runs of gtest_discover_tests.
function(zr_add_whole_test target label timeout)
  add_test(NAME ${target}.whole COMMAND ${target})
  set_tests_properties(${target}.whole PROPERTIES
    LABELS "${label}" TIMEOUT ${timeout} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
