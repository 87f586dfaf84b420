#!/usr/bin/env bash
# Builds the tool bridge's benchmark with the host and runs it: 10 MiB through a fake claude,
# throughput (target >= 10 MB/s, nothing lost or reordered) and first-chunk latency (target < 5 ms).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S host -B host/build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build host/build --target tavik_ask_cli_bench >/dev/null
host/build/src/ask_cli/tavik_ask_cli_bench
