#pragma once
// One definition in version.cpp, not a constant the compiler may copy into
// code: a release is told by these bytes alone (the update tests restamp them).
extern const char* const kVersion;
