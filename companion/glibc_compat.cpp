// The C++ runtime is linked into the program, and its std::random_device
// (used by cpp-httplib) calls arc4random, which glibc has only since 2.36.
// This definition takes the call instead, so that the program runs on glibc
// 2.34; it reads the kernel's random source as glibc's does.
#include <sys/random.h>

#include <cstdint>

extern "C" uint32_t arc4random(void) {
  uint32_t v = 0;
  while (getrandom(&v, sizeof v, 0) != static_cast<ssize_t>(sizeof v)) {
  }
  return v;
}
