import { defineConfig } from 'vitest/config';

// Only for bench/frame/run.sh: the measurements drive the browser build.
export default defineConfig({
  test: {
    include: ['bench/frame/*.measure.ts'],
    environment: 'node',
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
