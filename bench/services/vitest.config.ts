import { defineConfig } from 'vitest/config';

// Only for bench/services/run.sh: the measurements drive the real program.
export default defineConfig({
  test: {
    include: ['bench/services/*.measure.ts'],
    environment: 'node',
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
