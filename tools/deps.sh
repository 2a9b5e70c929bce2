#!/usr/bin/env bash
# Installs what building and testing need on Debian 12 (run as root).
# Usage: tools/deps.sh [build|release|test]   build: the Linux companion only;
# release: both programs, the download page's picture and the signing.
# Both install node_modules from package-lock.json: the page is bundled by esbuild.
set -euo pipefail
what=${1:-build}
cd "$(dirname "$0")/.."

pkgs=(cmake g++ make pkg-config gzip nlohmann-json3-dev libssl-dev ca-certificates nodejs npm)
if [ "$what" = release ] || [ "$what" = test ]; then
  pkgs+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools chromium openssl git)
fi
if [ "$what" = test ]; then
  pkgs+=(libgtest-dev wine wine64 curl iproute2 dpkg-dev clang libclang-rt-14-dev desktop-file-utils)
fi
missing=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
# A machine that already has a newer Node.js keeps it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
missing=($(printf '%s\n' "${missing[@]}" | sed '/^$/d'))
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Installed again whenever the lock file is newer than the installed packages.
[ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund --silent
