# SQLite: the pinned amalgamation in third_party/sqlite, compiled into its own
# library for both programs. Its options: no loadable extensions (nothing is
# ever loaded from a file, and no dlopen in the portable program), no
# deprecated or shared-cache code, double-quoted strings as identifiers only,
# and the multi-thread mode, since one connection is only ever used under the
# state's lock. Vendored C is not held to the project's warnings.
add_library(ck_sqlite STATIC ${CMAKE_SOURCE_DIR}/third_party/sqlite/sqlite3.c)
target_include_directories(ck_sqlite SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/third_party/sqlite)
target_compile_definitions(ck_sqlite PRIVATE
  SQLITE_THREADSAFE=2 SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE SQLITE_LIKE_DOESNT_MATCH_BLOBS)
target_compile_options(ck_sqlite PRIVATE -w)
set_target_properties(ck_sqlite PROPERTIES C_STANDARD 99)
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(ck_sqlite PUBLIC Threads::Threads)
endif()
# The sanitizer build checks the project's own code; SQLite, tested by its
# authors under the sanitizers, is built as it ships (its instrumented code
# alone would double the companion's resident memory there).
if(CK_SANITIZE)
  target_compile_options(ck_sqlite PRIVATE -fno-sanitize=all)
endif()
