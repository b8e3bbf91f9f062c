// A small W3C WebDriver client for WebKitWebDriver, enough to drive the host's web view.
import { spawn } from 'node:child_process'
import { freePort, stopProcess, waitFor } from './processes.mjs'

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'

export async function startDriver(env) {
  const port = await freePort()
  const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    stdio: ['ignore', 'ignore', 'inherit'],
  })
  const url = `http://127.0.0.1:${port}`
  await waitFor(async () => (await fetch(`${url}/status`).catch(() => null))?.ok, 10_000, 'WebKitWebDriver to listen')
  return { url, pid: child.pid, stop: () => stopProcess(child) }
}

async function command(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const answer = await response.json()
  if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`)
  return answer.value
}

// Starts the host under the driver; the session drives the host's window `main`.
export async function startSession(driver, hostBin) {
  const value = await command(driver.url, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: hostBin, args: ['--automation'] } } },
  })
  const base = `${driver.url}/session/${value.sessionId}`
  const session = {
    url: () => command(base, 'GET', '/url'),
    navigate: (url) => command(base, 'POST', '/url', { url }),
    refresh: () => command(base, 'POST', '/refresh', {}),
    execute: (script, ...args) => command(base, 'POST', '/execute/sync', { script, args }),
    executeAsync: (script, ...args) => command(base, 'POST', '/execute/async', { script, args }),
    screenshot: async () => Buffer.from(await command(base, 'GET', '/screenshot'), 'base64'),
    async find(selector) {
      const element = await command(base, 'POST', '/element', { using: 'css selector', value: selector })
      return element[ELEMENT]
    },
    async waitFor(selector, timeout = 15_000) {
      let found
      await waitFor(async () => (found = await session.find(selector).catch(() => null)), timeout, selector)
      return found
    },
    type: (element, text) => command(base, 'POST', `/element/${element}/value`, { text }),
    click: (element) => command(base, 'POST', `/element/${element}/click`, {}),
    text: (element) => command(base, 'GET', `/element/${element}/text`),
    // Calls the host through the page's bridge; resolves with {value} or {error}.
    invoke: (operation, args) =>
      session.executeAsync(
        `const done = arguments[arguments.length - 1];
         window.__TELVY__.invoke(arguments[0], arguments[1]).then(
           (value) => done({ value }), (error) => done({ error: error.message }))`,
        operation,
        args,
      ),
    alertText: () => command(base, 'GET', '/alert/text'),
    acceptAlert: () => command(base, 'POST', '/alert/accept', {}),
    close: () => command(base, 'DELETE', '', undefined).catch(() => {}),
  }
  return session
}
