import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';

// The inference runtime names its asyncify build as a fallback; the embedding worker loads the plain
// CPU build from the page's own assets, so the 20 MB fallback would only bloat the program.
const dropUnusedRuntimeBuilds = (): Plugin => ({
  name: 'drop-unused-runtime-builds',
  generateBundle(_, bundle) {
    for (const name of Object.keys(bundle))
      if (/ort-wasm-simd-threaded\.(asyncify|jsep|jspi)[-.]/.test(name)) delete bundle[name];
  },
});

// The test page (tavik-test's and the browser tests' page) is the release page plus the test surface, built
// into its own folder so that the release page never holds the surface.
const TEST_PAGE_MODE = 'test-page';

export default defineConfig(({ mode }) => ({
  plugins: [react(), dropUnusedRuntimeBuilds()],
  define: { __TEST_PAGE__: JSON.stringify(mode === TEST_PAGE_MODE) },
  // The embedding worker loads the inference library on demand, which needs module workers.
  worker: { format: 'es', plugins: () => [dropUnusedRuntimeBuilds()] },
  base: '/',
  build: {
    outDir: mode === TEST_PAGE_MODE ? 'dist-test' : 'dist',
    emptyOutDir: true,
    // The host serves every file from its embedded table; inlined data URLs would need a laxer policy.
    assetsInlineLimit: 0,
    sourcemap: false,
  },
  // The desktop host's development build loads the page as tavik://localhost/, which has no port of
  // its own: the hot-reload socket must name the server's.
  server: { port: 5173, strictPort: true, hmr: { clientPort: 5173 } },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', 'bench/**/*.test.ts'],
    environment: 'node',
    setupFiles: ['vitest.setup.ts'],
    // Several suites run side by side on a busy machine; heavy cases (huge cards, thousands of
    // entries, fresh module graphs) can take many times their quiet-machine time.
    testTimeout: 30_000,
    hookTimeout: 60_000,
  },
}));
