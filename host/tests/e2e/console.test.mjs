// The console inside the host against the real chat server: sign-in, the live inbox through the hub,
// a reload, and a page that lives on while its window is hidden.
import assert from 'node:assert/strict'
import { randomUUID } from 'node:crypto'
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { after, before, describe, test } from 'node:test'
import { artifacts, isolatedEnv } from './support/environment.mjs'
import {
  closeWindow,
  hostBin,
  hostWindows,
  launchHost,
  run,
  startServer,
  startTrayWatcher,
  waitFor,
} from './support/processes.mjs'
import { startDriver, startSession } from './support/webdriver.mjs'

async function api(server, route, { method = 'GET', body, token } = {}) {
  const response = await fetch(server.url + route, {
    method,
    headers: {
      ...(body === undefined ? {} : { 'content-type': 'application/json' }),
      ...(token ? { authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const text = await response.text()
  if (!response.ok) throw new Error(`${method} ${route} answered ${response.status}: ${text}`)
  return text ? JSON.parse(text) : null
}

describe('the console inside the host with the chat server', () => {
  let env, server, watcher, driver, session, account, visitor, firstMessage

  const pageShows = (text) =>
    waitFor(() => session.execute('return document.body.innerText.includes(arguments[0])', text), 20_000, `"${text}"`)

  before(async () => {
    server = await startServer()
    env = isolatedEnv({ TELVY_SERVER_URL: server.url })
    // A decided notification permission: no question dialog opens over the window the tests hide and count.
    mkdirSync(path.join(env.XDG_CONFIG_HOME, 'io.telvy.desktop'), { recursive: true })
    writeFileSync(path.join(env.XDG_CONFIG_HOME, 'io.telvy.desktop', 'notification-permission'), 'denied\n')
    watcher = await startTrayWatcher(env)
    driver = await startDriver(env)
    session = await startSession(driver, hostBin)
    account = {
      email: `agent-${randomUUID().slice(0, 8)}@example.test`,
      password: 'correct-horse-9',
      name: '김상담',
      workspaceName: 'Host Test Workspace',
    }
    const answer = await api(server, '/api/auth/signup', { method: 'POST', body: account })
    account.licenseKey = answer.licenseKey
  })

  after(async () => {
    await session?.close()
    await driver?.stop()
    await watcher?.stop()
    await server?.stop()
  })

  test('signing in goes through the host to the chat server', async () => {
    await session.type(await session.waitFor('#login-email'), account.email)
    await session.type(await session.find('#login-password'), account.password)
    await session.click(await session.find('button[type=submit]'))
    await waitFor(async () => (await session.url()) === 'telvy://app/inbox', 20_000, 'the inbox')
    const stored = await session.execute(`return localStorage.getItem('tv:agentToken')`)
    assert.ok(stored, 'the session is kept in local storage of the app origin')
  })

  test('a visitor message arrives live in the inbox through the hub', async () => {
    // The inbox loads its first page once the hub has connected (or failed to); the list is empty then,
    // so only the hub can bring the message sent after it.
    await waitFor(() => session.execute(`return !!document.querySelector('.conv-list .empty')`), 20_000, 'the empty list')
    const created = await api(server, '/api/widget/visitors', {
      method: 'POST',
      body: { licenseKey: account.licenseKey, name: '이방문' },
    })
    visitor = { token: created.visitorToken }
    firstMessage = `배송 문의드려요 ${randomUUID().slice(0, 6)}`
    await api(server, '/api/widget/messages', { method: 'POST', body: { body: firstMessage }, token: visitor.token })
    await pageShows(firstMessage)
  })

  test('reloading keeps the session and shows the inbox', async () => {
    await session.refresh()
    await waitFor(async () => (await session.url()) === 'telvy://app/inbox', 20_000, 'the inbox after reload')
    await pageShows(firstMessage)

    const [window] = await hostWindows(env, true)
    const shot = path.join(artifacts, 'host-inbox.png')
    const { code, stderr } = await run('import', ['-window', window, shot], env)
    assert.equal(code, 0, stderr)
  })

  test('the hidden page keeps its hub connection; a second launch brings it back', async () => {
    await closeWindow(env, (await hostWindows(env, true))[0])
    await waitFor(async () => (await hostWindows(env, true)).length === 0, 10_000, 'the window to hide')

    const text = `숨김 중 메시지 ${randomUUID().slice(0, 6)}`
    await api(server, '/api/widget/messages', { method: 'POST', body: { body: text }, token: visitor.token })
    await pageShows(text)

    const second = launchHost(env)
    assert.equal((await second.exited).code, 0)
    await waitFor(async () => (await hostWindows(env, true)).length === 1, 10_000, 'the window to come back')
    assert.equal(await session.url(), 'telvy://app/inbox')
  })
})
