# Splits the vendored single-header cpp-httplib into declarations and one unit,
# the way its own split script does (the part between the two border lines is
# the implementation, its "inline " dropped), so the library compiles once
# instead of in every unit that includes it. Defines HTTPLIB_SPLIT_DIR.
set(HTTPLIB_SINGLE ${CMAKE_SOURCE_DIR}/third_party/httplib/httplib.h)
set(HTTPLIB_SPLIT_DIR ${CMAKE_BINARY_DIR}/httplib)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HTTPLIB_SINGLE})
if(NOT EXISTS ${HTTPLIB_SPLIT_DIR}/httplib.cc OR ${HTTPLIB_SINGLE} IS_NEWER_THAN ${HTTPLIB_SPLIT_DIR}/httplib.cc)
  find_program(AWK awk REQUIRED)
  file(MAKE_DIRECTORY ${HTTPLIB_SPLIT_DIR})
  set(_border "// ----------------------------------------------------------------------------")
  execute_process(COMMAND ${AWK} -v b=${_border} "index($0, b) { impl = !impl; next } !impl" ${HTTPLIB_SINGLE}
                  OUTPUT_FILE ${HTTPLIB_SPLIT_DIR}/httplib.h COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${AWK} -v b=${_border}
                  "BEGIN { print \"#include \\\"httplib.h\\\"\"; print \"namespace httplib {\" } index($0, b) { impl = !impl; next } impl { gsub(/inline /, \"\"); print } END { print \"} // namespace httplib\" }"
                  ${HTTPLIB_SINGLE} OUTPUT_FILE ${HTTPLIB_SPLIT_DIR}/httplib.cc COMMAND_ERROR_IS_FATAL ANY)
endif()
