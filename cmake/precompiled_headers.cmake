# Precompiles the heavy third-party headers once per target instead of parsing
# them in every unit: cpp-httplib's declarations (most of the standard library,
# and windows.h in the Windows build), nlohmann/json and GoogleTest. Parsing
# them was most of the compile time of each unit that includes them. Loading
# the precompiled header costs about a second, more than the lighter units take
# on their own, so the core uses it only in the units that include one of these
# headers, directly or through our own headers. Included after the targets
# exist; CK_PCH=OFF compiles without (to check that every unit still includes
# what it uses).
#
# GCC loses the "system header" mark of the precompiled headers' lines for its
# late (optimiser) warnings, so the standard library's known false positives
# of those kinds would fail the build with -Werror; they stay warnings there.
option(CK_PCH "Precompile the heavy third-party headers" ON)

set(CK_PCH_FALSE_POSITIVES -Wno-error=array-bounds -Wno-error=stringop-overflow
    -Wno-error=stringop-overread -Wno-error=restrict)

# The file names of the headers that include one of `heavy` (given as file
# names), directly or through each other, among the headers under `dirs`.
function(ck_headers_including out dirs heavy)
  set(headers "")
  foreach(dir ${dirs})
    file(GLOB_RECURSE found ${dir}/*.h)
    list(APPEND headers ${found})
  endforeach()
  set(including ${heavy})
  set(grew TRUE)
  while(grew)
    set(grew FALSE)
    foreach(h ${headers})
      get_filename_component(name ${h} NAME)
      if(NOT name IN_LIST including)
        ck_includes_any(hit ${h} "${including}")
        if(hit)
          list(APPEND including ${name})
          set(grew TRUE)
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${including} PARENT_SCOPE)
endfunction()

# Whether `file` has an #include of a file named in `names`.
function(ck_includes_any out file names)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]*)[>\"].*" "\\1" path "${line}")
    get_filename_component(name "${path}" NAME)
    if(name IN_LIST names)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

if(CK_PCH)
  set(pch <httplib.h> <nlohmann/json.hpp>)
  ck_headers_including(heavy "${CMAKE_SOURCE_DIR}/companion" "httplib.h;json.hpp")
  get_target_property(sources ck_core SOURCES)
  foreach(src ${sources})
    if(src MATCHES "\\.cpp$" AND EXISTS ${src})
      ck_includes_any(hit ${src} "${heavy}")
      if(hit)
        set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS ${CK_PCH_FALSE_POSITIVES})
      else()
        set_property(SOURCE ${src} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
  target_precompile_headers(ck_core PRIVATE ${pch})
  if(TARGET ck_unit_tests)
    target_precompile_headers(ck_unit_tests PRIVATE ${pch} <gtest/gtest.h>)
    target_compile_options(ck_unit_tests PRIVATE ${CK_PCH_FALSE_POSITIVES})
  endif()
endif()
