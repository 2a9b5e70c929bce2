# Starts the longest tests first when ctest runs them side by side: the
# fuzzers (a fixed time each), the browser tests and the Windows program under
# wine. ctest orders by the times of earlier runs once it has them, but a fresh
# clone has none and would otherwise start them last, in the order they were
# added, and wait for them at the end.
get_property(ck_tests DIRECTORY PROPERTY TESTS)
foreach(test ${ck_tests})
  if(test MATCHES "^fuzz\\.")
    set_tests_properties(${test} PROPERTIES COST 100)
  elseif(test MATCHES "^(browser|windows)\\.")
    set_tests_properties(${test} PROPERTIES COST 10)
  endif()
endforeach()
