#!/usr/bin/env bash
# The tool bridge's benchmarks: 10 MiB through a fake claude, throughput (target >= 10 MB/s, nothing
# lost or reordered) and the latency from the tool's first write to the first chunk (target < 5 ms),
# first into the host's channel alone, then through the real program to its page under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f dist-test/index.html ] || npx vite build --logLevel warn --mode test-page
cmake -S host -B host/build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TEST_HOOKS=ON >/dev/null
cmake --build host/build --target tavik_ask_cli_bench tavik-test >/dev/null
host/build/src/ask_cli/tavik_ask_cli_bench
node bench/ask_cli/page_bench.mjs host/build/tavik-test
