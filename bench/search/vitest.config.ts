import { defineConfig } from 'vitest/config';

// Search bar figures in headless Chromium; not part of the test suites.
export default defineConfig({
  test: {
    include: ['bench/search/searchBar.measure.ts'],
    environment: 'node',
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
