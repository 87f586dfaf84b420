import { defineConfig } from 'vitest/config';

// End-to-end suites drive a real browser or the real desktop program: one file at a time, generous timeouts.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
    // A page or window on a busy machine can take seconds to show a change; polls wait for it.
    expect: { poll: { timeout: 20_000 } },
  },
});
