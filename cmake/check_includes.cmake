# Fails when a source of a level includes a project header outside what the
# level may use. Run by the build (zr_level) before the level's libraries:
#   cmake -DLEVEL=<name> -DROOT=<project root> -DALLOWED=<entry;entry...>
#         -DSOURCES=<file;file...> [-DSTAMP=<file>] -P check_includes.cmake
# An entry "dir/" grants the files directly in that folder (not its
# subfolders); any other entry grants that one file. Both include forms are
# read. A quoted include is looked up beside the including file first, as the
# compiler does, then from the project root; an angle include from the root
# only. The path is normalised ("a/./b/../c" is "a/c") before it is judged, so
# that no spelling reaches past the check. A header is the project's when its
# first folder (or the file itself) exists at the project root; the standard,
# system and third-party headers are not looked at. A computed include
# (#include MACRO) cannot be judged and is refused.
cmake_minimum_required(VERSION 3.25)

foreach(var LEVEL ROOT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_includes.cmake needs -D${var}=...")
  endif()
endforeach()
cmake_path(SET root NORMALIZE "${ROOT}")
string(REGEX REPLACE "/$" "" root "${root}")

set(include_line "^[ \t]*#[ \t]*include(_next)?")

# True when the project path (relative to the root, normalised) is granted.
function(granted path out)
  set(ok FALSE)
  foreach(entry ${ALLOWED})
    if(entry MATCHES "/$")
      string(LENGTH "${entry}" n)
      string(SUBSTRING "${path}" 0 ${n} head)
      if(head STREQUAL entry)
        string(SUBSTRING "${path}" ${n} -1 rest)
        if(NOT rest STREQUAL "" AND NOT rest MATCHES "/")
          set(ok TRUE)
        endif()
      endif()
    elseif(path STREQUAL entry)
      set(ok TRUE)
    endif()
  endforeach()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

set(faults "")
foreach(src ${SOURCES})
  cmake_path(SET src_path NORMALIZE "${src}")
  cmake_path(GET src_path PARENT_PATH src_dir)
  file(STRINGS "${src}" lines REGEX "${include_line}")
  foreach(line ${lines})
    if(line MATCHES "${include_line}[ \t]*\"([^\"]*)\"")
      set(form quoted)
      set(header "${CMAKE_MATCH_2}")
    elseif(line MATCHES "${include_line}[ \t]*<([^>]*)>")
      set(form angle)
      set(header "${CMAKE_MATCH_2}")
    else()
      list(APPEND faults "${src}: a computed include the check cannot judge: ${line}")
      continue()
    endif()

    # Where the compiler would find it, as a path from the root.
    set(path "")
    if(header MATCHES "^/")
      cmake_path(SET path NORMALIZE "${header}")
    elseif(form STREQUAL quoted)
      cmake_path(SET beside NORMALIZE "${src_dir}/${header}")
      if(EXISTS "${beside}" AND NOT IS_DIRECTORY "${beside}")
        set(path "${beside}")
      endif()
    endif()
    if(path STREQUAL "")
      cmake_path(SET path NORMALIZE "${root}/${header}")
    endif()
    cmake_path(IS_PREFIX root "${path}" NORMALIZE inside)
    if(NOT inside)
      if(header MATCHES "^/" OR NOT header MATCHES "(^|/)\\.\\.(/|$)")
        continue()  # a system or third-party header
      endif()
      list(APPEND faults "${src}: includes \"${header}\", outside the project")
      continue()
    endif()
    file(RELATIVE_PATH rel "${root}" "${path}")
    string(REGEX REPLACE "/.*" "" first "${rel}")
    if(rel STREQUAL "" OR NOT EXISTS "${root}/${first}")
      continue()  # a system or third-party header
    endif()
    granted("${rel}" ok)
    if(NOT ok)
      if(rel STREQUAL header)
        list(APPEND faults "${src}: includes \"${header}\"")
      else()
        list(APPEND faults "${src}: includes \"${header}\", which is ${rel}")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  list(JOIN ALLOWED " " may)
  message(FATAL_ERROR "level ${LEVEL} may include only ${may}:\n  ${text}")
endif()
if(DEFINED STAMP)
  file(WRITE "${STAMP}" "")
endif()
