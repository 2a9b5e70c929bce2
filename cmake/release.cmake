# The Linux program handed to players needs nothing beyond glibc 2.34 and the
# GCC runtime library every glibc system carries (glibc itself loads
# libgcc_s): OpenSSL and the C++ runtime are linked in, cpp-httplib is compiled
# in anyway. libgcc stays shared, since its static unwinder would need glibc
# 2.35. The Windows program is linked -static already. The ordinary build is
# the release build, so the tests run the very program that ships;
# tools/build-release.sh makes the same in a folder of its own.
option(CK_PORTABLE "Link OpenSSL and the C++ runtime into the Linux program" ON)
set(CK_PORTABLE_LINK "")
set(CK_PORTABLE_SOURCES "")
if(CK_PORTABLE AND NOT WIN32)
  set(OPENSSL_USE_STATIC_LIBS TRUE)
  # A build folder configured before keeps the shared libraries in its cache.
  foreach(lib OPENSSL_SSL_LIBRARY OPENSSL_CRYPTO_LIBRARY)
    if(${lib} MATCHES "\\.so")
      unset(${lib} CACHE)
    endif()
  endforeach()
  set(CK_PORTABLE_LINK -static-libstdc++)
  # Linked into the program itself (not the core library) so that it is there
  # before the linked-in C++ runtime asks for the symbol.
  set(CK_PORTABLE_SOURCES ${CMAKE_SOURCE_DIR}/companion/glibc_compat.cpp)
endif()

# The same bytes from every build of one commit, wherever it is built and
# whenever (tools/check-release.sh builds twice and compares): no build path
# in what is compiled (__FILE__ in assertions, debug info), and no link time in
# the Windows program's header (the linker writes SOURCE_DATE_EPOCH there when
# it is set). The compilers take their date from SOURCE_DATE_EPOCH too, which
# tools/build-release.sh sets to the commit's time.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=./ -ffile-prefix-map=${CMAKE_BINARY_DIR}/=./build/
                    -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=./ -fmacro-prefix-map=${CMAKE_BINARY_DIR}/=./build/)
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
