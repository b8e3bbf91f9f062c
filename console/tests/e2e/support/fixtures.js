// The shared fixtures of the console's end-to-end tests: one chat server per worker, and helpers bound
// to it. Tests isolate themselves by signing up a fresh workspace each.
import { test as base, expect } from '@playwright/test'
import { startServer } from './server.js'
import { createVisitor, request, signInPage, signUpWorkspace } from './api.js'

export const test = base.extend({
  server: [
    async ({}, use) => {
      const server = await startServer()
      await use(server)
      await server.stop()
    },
    { scope: 'worker', timeout: 30_000 },
  ],

  // A fresh workspace for each test that asks for it.
  workspace: async ({ server }, use) => {
    await use(await signUpWorkspace(server))
  },

  // One workspace for all tests of a worker that only read it (signing up costs a password hash).
  sharedWorkspace: [
    async ({ server }, use) => {
      await use(await signUpWorkspace(server))
    },
    { scope: 'worker' },
  ],

  // The page with the fresh workspace's agent signed in, left on the server origin.
  signedInPage: async ({ page, server, workspace }, use) => {
    await signInPage(page, server, workspace)
    await use(page)
  },

  api: async ({ server }, use) => {
    await use({
      request: (path, options) => request(server, path, options),
      signUpWorkspace: (overrides) => signUpWorkspace(server, overrides),
      signInPage: (page, session) => signInPage(page, server, session),
      createVisitor: (licenseKey, profile) => createVisitor(server, licenseKey, profile),
    })
  },
})

export { expect }
