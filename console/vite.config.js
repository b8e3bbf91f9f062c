import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import './tests/support/node-compat.js'

// Relative base: the same build is served under /console/ by the chat server and under / by the
// desktop host. Each view is its own chunk with its own stylesheet.
export default defineConfig({
  base: './',
  plugins: [vue()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
  },
  test: {
    environment: 'jsdom',
    include: ['tests/unit/**/*.test.js'],
    restoreMocks: true,
  },
})
