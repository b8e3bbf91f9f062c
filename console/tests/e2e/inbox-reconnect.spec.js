// The chat server restarts mid-conversation: once the console's hub connection is back, what was
// sent meanwhile is on screen without the agent doing anything.
import { spawn } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { test as base, expect } from '@playwright/test'
import { consoleDist, serverBin } from './support/server.js'
import { createVisitor, signInPage, signUpWorkspace } from './support/api.js'

// A server on a database file, so that it can be restarted on the same address with its data.
function startServerProcess(listen, db) {
  const child = spawn(serverBin, ['--listen', listen, '--db', db, '--console', consoleDist], {
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  return new Promise((resolve, reject) => {
    let output = ''
    const timer = setTimeout(() => reject(new Error('no readiness line\n' + output)), 20_000)
    child.stderr.on('data', (chunk) => (output += chunk))
    child.stdout.setEncoding('utf8').on('data', (chunk) => {
      output += chunk
      const match = /^listening on (http:\/\/\S+)\s*$/m.exec(output)
      if (match) {
        clearTimeout(timer)
        resolve({ child, url: match[1].replace(/\/$/, '') })
      }
    })
    child.once('exit', (code) => reject(new Error(`exited with ${code}\n${output}`)))
  })
}

function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve()
  return new Promise((resolve) => {
    child.removeAllListeners('exit')
    child.once('exit', resolve)
    child.kill('SIGTERM')
  })
}

const test = base.extend({
  restartable: async ({}, use) => {
    const dir = mkdtempSync(path.join(tmpdir(), 'telvy-reconnect-'))
    const db = path.join(dir, 'chat.db')
    let current = await startServerProcess('127.0.0.1:0', db)
    const server = {
      get url() {
        return current.url
      },
      get consoleUrl() {
        return current.url + '/console/'
      },
      async restart(between) {
        await stopProcess(current.child)
        await between?.()
        current = await startServerProcess(current.url.replace('http://', ''), db)
      },
    }
    await use(server)
    await stopProcess(current.child)
    rmSync(dir, { recursive: true, force: true })
  },
})

test.describe.configure({ timeout: 60_000 })

test('messages sent while the hub was away are on screen after it reconnects', async ({ page, restartable: server }) => {
  const workspace = await signUpWorkspace(server)
  const visitor = await createVisitor(server, workspace.licenseKey, { name: '서지훈' })
  await visitor.send('첫 질문')
  await signInPage(page, server, workspace)
  // While set, the console's reconnect attempts fail, so the visitor's message surely goes out
  // while the agent is not connected.
  let hubBlocked = false
  await page.route('**/hubs/chat/negotiate**', (route) => (hubBlocked ? route.abort() : route.continue()))
  const hubSockets = []
  page.on('websocket', (ws) => {
    if (ws.url().includes('/hubs/chat')) hubSockets.push(Date.now())
  })
  await page.goto(server.consoleUrl + 'inbox')
  await page.locator('.conv-row', { hasText: '서지훈' }).click()
  await expect(page.locator('.thread .msg.visitor .bubble')).toHaveText(['첫 질문'])
  await expect.poll(() => hubSockets.length).toBe(1)

  hubBlocked = true
  await server.restart()
  await visitor.send('서버가 잠깐 멈췄나요?')
  const sentAt = Date.now()
  hubBlocked = false

  await expect(page.locator('.thread .msg.visitor .bubble')).toHaveText(['첫 질문', '서버가 잠깐 멈췄나요?'], { timeout: 20_000 })
  await expect(page.locator('.conv-row .preview')).toContainText('서버가 잠깐 멈췄나요?')
  // The message went out before the console's new connection existed: only the reload shows it.
  expect(hubSockets.length).toBeGreaterThan(1)
  expect(hubSockets.at(-1)).toBeGreaterThan(sentAt)
})
