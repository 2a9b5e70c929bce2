#!/usr/bin/env bash
# One release build of a commit, unsigned, into a folder of its own:
#   OUT/src        the commit's files (git archive), with the page's build tools
#   OUT/linux, OUT/windows   the two build folders
#   OUT/dist/site  the web site as it goes up: the page (index.html, assets/),
#                  the download page (download.html, tracker.png) and
#                  download/ with the two programs, stripped and checked to be
#                  portable, their SHA256SUMS and verify.sh
# Every byte under OUT/dist follows from the commit: the compilers' date is the
# commit's (SOURCE_DATE_EPOCH), no build path reaches the programs, the page
# and its pictures are made from fixed inputs. tools/release.sh signs it;
# tools/check-release.sh builds twice and compares.
# Usage: tools/build-release.sh COMMIT OUT   (run inside the repository)
set -euo pipefail
[ $# = 2 ] || { echo "usage: build-release.sh COMMIT OUT" >&2; exit 2; }
repo=$(git rev-parse --show-toplevel)
commit=$(git rev-parse --verify "$1^{commit}")
out=$(mkdir -p "$2" && cd "$2" && pwd)
jobs=${CK_JOBS:-$(nproc)}

rm -rf "$out/src" "$out/linux" "$out/windows" "$out/dist"
mkdir -p "$out/src"
git -C "$repo" archive "$commit" | tar -x -C "$out/src"
# The page's build tools as `npm ci` installed them for this lock file.
cmp -s "$repo/package-lock.json" "$out/src/package-lock.json" && [ -d "$repo/node_modules" ] ||
  { echo "build-release: node_modules of $repo don't match the commit's package-lock.json: run npm ci" >&2; exit 1; }
cp -al "$repo/node_modules" "$out/src/node_modules" 2>/dev/null || cp -a "$repo/node_modules" "$out/src/node_modules"

# One version everywhere the programs carry it.
bash "$out/src/tools/check-version.sh" "$out/src" >/dev/null

export SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct "$commit")
export TZ=UTC LC_ALL=C.UTF-8
# A compiler cache would hand back objects made elsewhere: each build compiles
# its own, so that two builds that agree show the build itself is repeatable.
export CCACHE_DISABLE=1
src=$out/src
cmake -S "$src" -B "$out/windows" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release -DCK_TESTS=OFF >/dev/null
cmake --build "$out/windows" -j"$jobs" --target Cairnkeeper >/dev/null
cmake -S "$src" -B "$out/linux" -DCMAKE_BUILD_TYPE=Release -DCK_PORTABLE=ON -DCK_TESTS=OFF >/dev/null
cmake --build "$out/linux" -j"$jobs" --target cairnkeeper >/dev/null

site=$out/dist/site
mkdir -p "$site/download"
x86_64-w64-mingw32-strip -o "$site/download/Cairnkeeper.exe" "$out/windows/Cairnkeeper.exe"
strip -o "$site/download/cairnkeeper" "$out/linux/cairnkeeper"
bash "$src/tools/check-portable.sh" "$site/download/cairnkeeper" "$site/download/Cairnkeeper.exe" >/dev/null
# The page as the program embeds it, then the download page beside it.
cp -r "$out/linux/site/index.html" "$out/linux/site/assets" "$site/"
node "$src/tools/download-page/build.mjs" "$src" "$site"
# Fixed times on everything, so that a copy or an archive of the folder is the same too.
find "$out/dist" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
