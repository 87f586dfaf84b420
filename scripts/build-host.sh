#!/usr/bin/env bash
# Builds the desktop host (with its test build and unit tests) around the page's production build in dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f dist/index.html ] || npx vite build --logLevel warn
cmake -S host -B host/build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TEST_HOOKS=ON >/dev/null
cmake --build host/build -j"$(nproc)"
