#!/usr/bin/env bash
# Builds the desktop host (with its test build and unit tests) around the page's production build in dist/
# and the test page's build in dist-test/ (the page with its test surface, which only tavik-test serves).
# A page is built again first when any of its sources is newer than its build, so no executable ever
# embeds a stale page.
set -euo pipefail
cd "$(dirname "$0")/.."
page_sources=(src public index.html package.json package-lock.json vite.config.ts tsconfig.json)
build_page() { # out-dir [vite build arguments]
  local out=$1
  shift
  if [ ! -f "$out/index.html" ] || [ -n "$(find "${page_sources[@]}" -newer "$out/index.html" -print -quit 2>/dev/null)" ]; then
    npx vite build --logLevel warn "$@"
  fi
}
build_page dist
build_page dist-test --mode test-page
cmake -S host -B host/build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TEST_HOOKS=ON >/dev/null
cmake --build host/build -j"$(nproc)"
