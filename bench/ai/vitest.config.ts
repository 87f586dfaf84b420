import { defineConfig } from 'vitest/config';

// The AI engine's benchmark: one run that prints its figures, not part of the test suites.
export default defineConfig({
  test: {
    include: ['bench/ai/ai.measure.ts'],
    environment: 'node',
    testTimeout: 300_000,
  },
});
