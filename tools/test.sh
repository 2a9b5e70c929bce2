#!/usr/bin/env bash
# Installs what is missing, builds the Linux companion, the Windows
# Cairnkeeper.exe and a sanitizer build (ASan + UBSan) of the companion, and
# runs every test: all of them on the Linux build, the unit and black-box
# HTTP tests again on the sanitizer build. The last line says pass or fail.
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

step "Sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCK_SANITIZE=ON -DCK_PORTABLE=OFF >/dev/null || die "configuring the sanitizer build"
cmake --build build-asan -j"$jobs" || die "building with sanitizers"

status=0 passed=0 failed=0
for dir in build build-asan; do
  step "tests ($dir)"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" 2>&1 | tee "$dir/ctest.out"
  [ "${PIPESTATUS[0]}" = 0 ] || status=1
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$dir/ctest.out" | tail -1)
  bad=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$dir/ctest.out" | tail -1)
  [ -n "$total" ] || die "ctest ran no tests in $dir"
  passed=$((passed + total - bad)) failed=$((failed + bad))
done
echo
echo "summary: $passed passed, $failed failed"
exit $status
