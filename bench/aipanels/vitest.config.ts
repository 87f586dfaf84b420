import { defineConfig } from 'vitest/config';

// The assistant panel's benchmark in headless Chromium: one run that prints its figures.
export default defineConfig({
  test: {
    include: ['bench/aipanels/aiPanels.measure.ts'],
    environment: 'node',
    testTimeout: 300_000,
    hookTimeout: 120_000,
  },
});
