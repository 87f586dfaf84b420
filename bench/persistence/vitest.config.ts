import { defineConfig } from 'vitest/config';

// The real-program benchmark: one long run, not part of the test suites.
export default defineConfig({
  test: {
    include: ['bench/persistence/realProgram.measure.ts'],
    environment: 'node',
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
