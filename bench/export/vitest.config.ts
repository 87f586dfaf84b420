import { defineConfig } from 'vitest/config';

// Export and import figures in headless Chromium: one long run, not part of the test suites.
export default defineConfig({
  test: {
    include: ['bench/export/*.measure.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
