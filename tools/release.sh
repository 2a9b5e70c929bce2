#!/usr/bin/env bash
# Builds the two programs players download into dist/: Cairnkeeper.exe and
# cairnkeeper, stripped, checked to need nothing beyond the system, and, given
# the release key (kept outside the repository), a signed manifest for each:
# version.json and version-linux.json. Everything in dist/ goes to the web
# site's download/ folder.   Usage: tools/release.sh [release-key.pem]
set -euo pipefail
cd "$(dirname "$0")/.."
key=${1:-}
jobs=$(nproc)
version=$(sed -n 's/^project(Cairnkeeper VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
cache=()
command -v ccache >/dev/null && cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The ordinary build directories: their programs are the portable ones.
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release "${cache[@]}" >/dev/null
cmake --build build-win -j"$jobs" --target Cairnkeeper
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCK_PORTABLE=ON "${cache[@]}" >/dev/null
cmake --build build -j"$jobs" --target cairnkeeper

mkdir -p dist
x86_64-w64-mingw32-strip -o dist/Cairnkeeper.exe build-win/Cairnkeeper.exe
strip -o dist/cairnkeeper build/cairnkeeper
bash tools/check-portable.sh dist/cairnkeeper dist/Cairnkeeper.exe
if [ -n "$key" ]; then
  node tools/sign-release.mjs "$key" dist/Cairnkeeper.exe "$version" >dist/version.json
  node tools/sign-release.mjs "$key" dist/cairnkeeper "$version" >dist/version-linux.json
fi
ls -l dist
