import { defineConfig } from 'vitest/config';

// The search bar in headless Chromium and embedding in the desktop program; not part of the test suites.
export default defineConfig({
  test: {
    include: ['bench/search/*.measure.ts'],
    fileParallelism: false,
    environment: 'node',
    testTimeout: 1_200_000,
    hookTimeout: 120_000,
  },
});
