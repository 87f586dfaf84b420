#!/usr/bin/env bash
# Measures the frame around a board of 10,000 placed cards in the browser build: choosing the time
# machine's card, and input to the next painted frame for the frame's controls and a hotkey.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f dist-test/index.html ] || npx vite build --logLevel warn --mode test-page
npx vitest run --config bench/frame/vitest.config.ts
