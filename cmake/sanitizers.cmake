# CK_SANITIZE: a build under AddressSanitizer and UndefinedBehaviorSanitizer
# that stops at the first finding. It builds the companion and the tests that
# exercise its native code (unit and black-box HTTP tests), not the fuzzers,
# the browser tests or the benchmarks.
option(CK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(CK_SANITIZE)
  # GCC's flow analysis under the sanitizers' instrumentation reports things
  # the ordinary builds don't (uninitialised values inside std::regex, format
  # lengths): warnings are errors in the ordinary builds, warnings here.
  # -O1 and line tables only (-g1): what the sanitizers' reports need (file and
  # line of each frame), at a good part less compile time than -O2 -g.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -g1 -Wno-error)
  add_link_options(-fsanitize=address,undefined)
endif()
