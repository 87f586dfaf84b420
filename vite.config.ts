import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: 'dist',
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
  },
});
