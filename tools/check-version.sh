#!/usr/bin/env bash
# Checks that the programs carry one version: the one CMakeLists.txt names is
# also kVersion and the Windows version resource's. Prints it.
# Usage: tools/check-version.sh [SOURCE-TREE]
set -euo pipefail
src=${1:-$(dirname "$0")/..}
version=$(sed -n 's/^project(Cairnkeeper VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "check-version: CMakeLists.txt names no version" >&2; exit 1; }
grep -rqF "kVersion = \"$version\";" "$src/companion" &&
  grep -qF "VALUE \"ProductVersion\", \"$version\"" "$src/companion/resources/cairnkeeper.rc" &&
  grep -qF "FILEVERSION ${version//./,},0" "$src/companion/resources/cairnkeeper.rc" ||
  { echo "check-version: CMakeLists.txt says $version, but kVersion or cairnkeeper.rc says otherwise" >&2; exit 1; }
echo "$version"
