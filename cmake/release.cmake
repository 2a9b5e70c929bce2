# The Linux program handed to players needs nothing beyond glibc: OpenSSL and
# the C++ runtime are linked in (cpp-httplib is compiled in anyway). The
# Windows program is linked -static already. The ordinary build is the release
# build, so the tests run the very program that ships; tools/release.sh copies it.
option(CK_PORTABLE "Link OpenSSL and the C++ runtime into the Linux program" ON)
set(CK_PORTABLE_LINK "")
if(CK_PORTABLE AND NOT WIN32)
  set(OPENSSL_USE_STATIC_LIBS TRUE)
  set(CK_PORTABLE_LINK -static-libstdc++ -static-libgcc)
endif()
