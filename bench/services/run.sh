#!/usr/bin/env bash
# Measures the host services through the real bridge: fs.exists round trips, reading 1,000 small
# files with 100 in flight, and a 50 MB HTTP download from 127.0.0.1 streamed to the page.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/build-host.sh
npx vitest run --config bench/services/vitest.config.ts
