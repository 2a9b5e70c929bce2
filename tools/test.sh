#!/usr/bin/env bash
# Installs what is missing, builds the Linux companion and the Windows
# Cairnkeeper.exe, and runs every test. The last line says pass or fail.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
step() { echo; echo "== $*"; }
die() { echo; echo "FAIL: $*"; exit 1; }

step "dependencies"
bash tools/deps.sh test || die "installing dependencies"

step "Windows build (mingw-w64)"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null || die "configuring the Windows build"
cmake --build build-win -j"$jobs" || die "building Cairnkeeper.exe"

step "Linux build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCK_WINDOWS_EXE="$PWD/build-win/Cairnkeeper.exe" >/dev/null || die "configuring"
cmake --build build -j"$jobs" || die "building"

step "tests"
ctest --test-dir build --output-on-failure -j"$jobs" 2>&1 | tee build/ctest.out
status=${PIPESTATUS[0]}
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' build/ctest.out | tail -1)
failed=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' build/ctest.out | tail -1)
echo
[ -n "$total" ] || die "ctest ran no tests"
echo "summary: $((total - failed)) passed, $failed failed"
exit $status
