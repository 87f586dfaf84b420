import { defineConfig } from 'vitest/config';

// Card editor figures in headless Chromium and in the real program; not part of the test suites.
export default defineConfig({
  test: {
    include: ['bench/editor/editor.measure.ts'],
    environment: 'node',
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
