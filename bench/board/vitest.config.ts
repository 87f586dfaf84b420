import { defineConfig } from 'vitest/config';

// The board benchmark: long runs in headless Chromium and in the real program, not part of the test suites.
export default defineConfig({
  test: {
    include: ['bench/board/board.measure.ts'],
    environment: 'node',
    testTimeout: 1_800_000,
    hookTimeout: 120_000,
  },
});
