#!/usr/bin/env bash
# Builds the desktop host (with its test build and unit tests) around the page's production build in dist/.
# The page is built again first when any of its sources is newer than that build, so the executable never
# embeds a stale page.
set -euo pipefail
cd "$(dirname "$0")/.."
page_sources=(src public index.html package.json package-lock.json vite.config.ts tsconfig.json)
if [ ! -f dist/index.html ] || [ -n "$(find "${page_sources[@]}" -newer dist/index.html -print -quit 2>/dev/null)" ]; then
  npx vite build --logLevel warn
fi
cmake -S host -B host/build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TEST_HOOKS=ON >/dev/null
cmake --build host/build -j"$(nproc)"
