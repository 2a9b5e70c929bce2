#!/usr/bin/env bash
# Builds what goes to the project's web site, given the release key (kept
# outside the repository) signed with it:
#   dist/download/  the two programs players download, Cairnkeeper.exe and
#                   cairnkeeper, stripped and checked to need nothing beyond
#                   the system, with a manifest for each (version.json,
#                   version-linux.json): the site's download/ folder;
#   dist/site/      the page the companions refresh themselves from
#                   (index.html, assets/) with its manifest site.json: the
#                   site's top folder.
# Usage: tools/release.sh [release-key.pem]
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

rm -rf dist
mkdir -p dist/download dist/site
x86_64-w64-mingw32-strip -o dist/download/Cairnkeeper.exe build-win/Cairnkeeper.exe
strip -o dist/download/cairnkeeper build/cairnkeeper
bash tools/check-portable.sh dist/download/cairnkeeper dist/download/Cairnkeeper.exe
# The page as the program embeds it.
cp -r build/site/index.html build/site/assets dist/site/
if [ -n "$key" ]; then
  node tools/sign-release.mjs "$key" dist/download/Cairnkeeper.exe "$version" >dist/download/version.json
  node tools/sign-release.mjs "$key" dist/download/cairnkeeper "$version" >dist/download/version-linux.json
  node tools/sign-release.mjs --site "$key" dist/site "$version" >dist/site/site.json
fi
ls -lR dist
