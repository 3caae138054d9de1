# The include check over a small tree of its own: each case writes one
# including file, runs the check with a level's grants and expects it to pass
# or to refuse (naming the file).
#   cmake -DCHECK=<check_includes.cmake> -DWORK=<scratch folder> -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
set(root "${WORK}/tree")
foreach(header core/model/records.hpp core/model/tests/fixture.hpp core/state/arm_state.hpp platform/shm.hpp
               simhost/start_token.hpp simhost/host_arguments.hpp zrlib/zrlib.h zrlib/link.hpp console/core/forms.hpp
               console/panel/main_form.hpp qtclient/message_box.hpp)
  file(WRITE "${root}/${header}" "#pragma once\n")
endforeach()
file(WRITE "${WORK}/outside.hpp" "#pragma once\n")

set(grants_model "core/model/;platform/")
set(grants_platform "platform/")
set(grants_zrlib "zrlib/;core/model/;platform/;simhost/start_token.hpp")
set(grants_motion "console/motion/;console/core/;zrlib/zrlib.h;qtclient/")

# including file | its include line | grants | expected
set(cases [=[
core/model/case.cpp | #include "core/model/records.hpp" | model | pass
core/model/case.cpp | #include "records.hpp" | model | pass
core/model/case.cpp | #include "platform/./shm.hpp" | model | pass
core/model/case.cpp | #include <vector> | model | pass
core/model/case.cpp | #  include   "gtest/gtest.h" | model | pass
core/model/case.cpp | // #include "core/state/arm_state.hpp" | model | pass
core/model/case.cpp | #include "core/state/arm_state.hpp" | model | refuse
core/model/case.cpp | #include <core/state/arm_state.hpp> | model | refuse
core/model/case.cpp |   #  include<core/state/arm_state.hpp> | model | refuse
core/model/case.hpp | #include <core/state/arm_state.hpp> | model | refuse
core/model/case.cpp | #include "core/model/../state/arm_state.hpp" | model | refuse
core/model/case.cpp | #include <core/model/../state/arm_state.hpp> | model | refuse
core/model/case.cpp | #include "../state/arm_state.hpp" | model | refuse
core/model/case.cpp | #include "./../state/arm_state.hpp" | model | refuse
core/model/case.cpp | #include "@ROOT@/core/state/arm_state.hpp" | model | refuse
core/model/case.cpp | #include_next <core/state/arm_state.hpp> | model | refuse
core/model/case.cpp | #include "core/model/tests/fixture.hpp" | model | refuse
core/model/case.cpp | #include "../../../outside.hpp" | model | refuse
core/model/case.cpp | #include STATE_HEADER | model | refuse
platform/case.cpp | #include "shm.hpp" | platform | pass
platform/case.cpp | #include "core/model/records.hpp" | platform | refuse
platform/case.cpp | #include <core/model/records.hpp> | platform | refuse
zrlib/case.cpp | #include "simhost/start_token.hpp" | zrlib | pass
zrlib/case.cpp | #include "core/model/records.hpp" | zrlib | pass
zrlib/case.cpp | #include "simhost/host_arguments.hpp" | zrlib | refuse
zrlib/case.cpp | #include "core/state/arm_state.hpp" | zrlib | refuse
zrlib/case.cpp | #include "../core/state/arm_state.hpp" | zrlib | refuse
console/motion/case.cpp | #include "console/core/forms.hpp" | motion | pass
console/motion/case.cpp | #include "zrlib/zrlib.h" | motion | pass
console/motion/case.cpp | #include "zrlib/link.hpp" | motion | refuse
console/motion/case.cpp | #include "console/panel/main_form.hpp" | motion | refuse
console/motion/case.cpp | #include "../panel/main_form.hpp" | motion | refuse
]=])

string(REPLACE "\n" ";" rows "${cases}")
set(failures "")
set(count 0)
foreach(row ${rows})
  if(row STREQUAL "")
    continue()
  endif()
  string(REGEX MATCH "^([^|]+) \\| (.+) \\| ([a-z]+) \\| (pass|refuse)$" matched "${row}")
  if(NOT matched)
    message(FATAL_ERROR "unreadable case: ${row}")
  endif()
  set(includer "${CMAKE_MATCH_1}")
  set(line "${CMAKE_MATCH_2}")
  set(grants "${grants_${CMAKE_MATCH_3}}")
  set(expected "${CMAKE_MATCH_4}")
  string(REPLACE "@ROOT@" "${root}" line "${line}")
  file(WRITE "${root}/${includer}" "// a case of the include check\n${line}\nint case_value = 0;\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DLEVEL=case -DROOT=${root} "-DALLOWED=${grants}" "-DSOURCES=${root}/${includer}"
            -P "${CHECK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(REMOVE "${root}/${includer}")
  math(EXPR count "${count} + 1")
  if(expected STREQUAL "pass" AND NOT rc EQUAL 0)
    list(APPEND failures "refused, should pass: ${row}\n${out}")
  elseif(expected STREQUAL "refuse")
    get_filename_component(name "${includer}" NAME)
    if(rc EQUAL 0)
      list(APPEND failures "passed, should be refused: ${row}")
    elseif(NOT out MATCHES "${name}: ")
      list(APPEND failures "refused without naming ${name}: ${row}\n${out}")
    endif()
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "include check: ${count} cases as expected")
