import { defineConfig } from 'vitest/config';

// The assistant panel's benchmark in headless Chromium and in the real program: one run that prints its figures.
export default defineConfig({
  test: {
    include: ['bench/aipanels/*.measure.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 300_000,
    hookTimeout: 120_000,
  },
});
