import { defineConfig } from 'vitest/config';

// Pictures of the real program for the README; run by scripts/readme-pictures, not part of the test suites.
export default defineConfig({
  test: {
    include: ['e2e/pictures/*.shot.ts'],
    environment: 'node',
    testTimeout: 300_000,
    hookTimeout: 120_000,
  },
});
