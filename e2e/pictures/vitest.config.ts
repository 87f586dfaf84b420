import { defineConfig } from 'vitest/config';

// Pictures of the real program, for the README (scripts/readme-pictures) and of every surface for review
// (scripts/surface-pictures); not part of the test suites.
export default defineConfig({
  test: {
    include: ['e2e/pictures/*.shot.ts'],
    environment: 'node',
    testTimeout: 900_000,
    hookTimeout: 120_000,
  },
});
