import { defineConfig } from 'vitest/config';

// Card and tag library figures in headless Chromium; not part of the test suites.
export default defineConfig({
  test: {
    include: ['bench/panels/panels.measure.ts'],
    environment: 'node',
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
