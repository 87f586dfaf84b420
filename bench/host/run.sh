#!/usr/bin/env bash
# Measures the host against a minimal WebKitGTK shell: first paint, command round trip, idle memory
# and executable size. Builds the page, the host (with tavik-test) and the shell first.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/build-host.sh
build=${TAVIK_BUILD_DIR:-host/build}
cc -O2 -Wall bench/host/minimal_shell.c $(pkg-config --cflags --libs webkit2gtk-4.1) -o "$build/minimal_shell"
MINIMAL_SHELL="$build/minimal_shell" npx vitest run --config bench/host/vitest.config.ts
