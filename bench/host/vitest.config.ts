import { defineConfig } from 'vitest/config';

// Only for bench/host/run.sh: the measurements drive real windows and take minutes.
export default defineConfig({
  test: {
    include: ['bench/host/*.measure.ts'],
    environment: 'node',
    testTimeout: 900_000,
    hookTimeout: 120_000,
  },
});
