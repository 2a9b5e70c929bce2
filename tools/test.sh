#!/usr/bin/env bash
# Installs what is missing, builds the Linux companion, the Windows
# Cairnkeeper.exe and a sanitizer build (ASan + UBSan) of the companion, and
# runs every test: all of them on the Linux build, the unit and black-box
# HTTP tests again on the sanitizer build. The last line says pass or fail.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
die() { end_phase; echo; echo "FAIL: $*"; exit 1; }

# Each phase prints its wall time and the CPU time (user + system) of what it
# ran as it ends, and the list of them comes again before the summary: CPU time
# says what a phase costs even on a machine busy with other work.
start=$SECONDS phases=() phase="" phase_start=0 phase_cpu=0
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
cpu_ms=0
read_cpu() { # cpu_ms: user + system time of this shell's finished children
  times >"$times_file" # in this shell: a subshell's children are its own
  cpu_ms=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); ms += (t[1] * 60 + t[2]) * 1000 } print int(ms) }' "$times_file")
}
end_phase() {
  [ -n "$phase" ] || return 0
  read_cpu
  local wall=$((SECONDS - phase_start)) cpu=$(( (cpu_ms - phase_cpu) / 1000 ))
  phases+=("$(printf '%-64s %4d:%02d wall %5d s CPU' "$phase" $((wall / 60)) $((wall % 60)) "$cpu")")
  echo "-- ${phases[-1]}"
  phase=""
}
step() { end_phase; echo; echo "== $*"; read_cpu; phase=$* phase_start=$SECONDS phase_cpu=$cpu_ms; }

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
end_phase
echo
echo "== times"
printf '%s\n' "${phases[@]}"
total=$((SECONDS - start))
printf '%-64s %4d:%02d\n' "total" $((total / 60)) $((total % 60))
echo
echo "summary: $passed passed, $failed failed"
exit $status
