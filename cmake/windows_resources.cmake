# Icon group, manifest and version information of Cairnkeeper.exe.
enable_language(RC)
set(CK_WINDOWS_RC ${CMAKE_SOURCE_DIR}/companion/resources/cairnkeeper.rc)
set_source_files_properties(${CK_WINDOWS_RC} PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/companion/resources/app.ico;${CMAKE_SOURCE_DIR}/companion/resources/cairnkeeper.manifest")
