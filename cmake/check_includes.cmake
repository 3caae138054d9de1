# Fails when a source of a layer includes a project header outside the layers
# it may use. Run by the build (zr_layer_check) before the layer's library:
#   cmake -DLAYER=<name> -DALLOWED=<prefix;prefix...> -DSOURCES=<file;file...>
#         -DSTAMP=<file> -P check_includes.cmake
# Project headers are the quoted includes; the standard and system headers are
# included with angle brackets and are not looked at.
set(faults "")
foreach(src ${SOURCES})
  file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    set(allowed FALSE)
    foreach(prefix ${ALLOWED})
      string(FIND "${header}" "${prefix}" at)
      if(at EQUAL 0)
        set(allowed TRUE)
      endif()
    endforeach()
    if(NOT allowed)
      list(APPEND faults "${src}: includes \"${header}\"")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "layer ${LAYER} may include only ${ALLOWED}:\n  ${text}")
endif()
file(WRITE "${STAMP}" "")
