#!/usr/bin/env bash
# Installs what is missing, builds the Linux companion and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCK_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target cairnkeeper
echo "Cairnkeeper: http://127.0.0.1:47819/"
exec ./build/cairnkeeper --no-install "$@"
