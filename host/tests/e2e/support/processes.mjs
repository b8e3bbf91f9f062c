// Programs the desktop tests start: the chat server, the host, the test services; and waiting.
import { execFile, spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import net from 'node:net'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const here = path.dirname(fileURLToPath(import.meta.url))
const root = path.resolve(here, '../../../..')
export const hostBin = process.env.TELVY_HOST_BIN || path.join(root, 'build/test/host/telvy')
export const serverBin = process.env.TELVY_SERVER_BIN || path.join(root, 'build/test/server/telvy-server')
export const consoleDist = process.env.TELVY_CONSOLE_DIST || path.join(root, 'console/dist')
const services = path.resolve(here, '../services')

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

export async function waitFor(check, timeout, what) {
  const deadline = Date.now() + timeout
  let last
  while (Date.now() < deadline) {
    try {
      const value = await check()
      if (value) return value
    } catch (error) {
      last = error
    }
    await sleep(100)
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`)
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolve(port))
    })
    server.on('error', reject)
  })
}

export function stopProcess(child, signal = 'SIGTERM') {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve()
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 5_000)
    child.once('exit', () => {
      clearTimeout(timer)
      resolve()
    })
    child.kill(signal)
  })
}

// A child whose output lines are kept and can be waited for.
function watched(child) {
  const lines = []
  let buffer = ''
  child.stdout?.setEncoding('utf8').on('data', (chunk) => {
    buffer += chunk
    let end
    while ((end = buffer.indexOf('\n')) >= 0) {
      lines.push(buffer.slice(0, end))
      buffer = buffer.slice(end + 1)
    }
  })
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })))
  return {
    child,
    lines,
    exited,
    waitForLine: (pattern, timeout = 10_000) =>
      waitFor(() => lines.find((line) => pattern.test(line)), timeout, `a line like ${pattern}`),
    stop: (signal) => stopProcess(child, signal),
  }
}

export async function startServer() {
  if (!existsSync(serverBin)) throw new Error(`chat server not found at ${serverBin} (set TELVY_SERVER_BIN)`)
  const server = watched(
    spawn(serverBin, ['--listen', '127.0.0.1:0', '--db', ':memory:'], { stdio: ['ignore', 'pipe', 'inherit'] }),
  )
  const line = await server.waitForLine(/^listening on http:\/\/\S+\s*$/, 20_000)
  return { ...server, url: line.replace(/^listening on /, '').trim().replace(/\/$/, '') }
}

export function startTrayWatcher(env) {
  const watcher = watched(spawn('/usr/bin/python3', [path.join(services, 'tray_watcher.py')], { env, stdio: ['ignore', 'pipe', 'inherit'] }))
  return watcher.waitForLine(/^ready$/).then(() => watcher)
}

// Starts the host directly (not under WebDriver), as a user's launch does.
export function launchHost(env, args = []) {
  return watched(spawn(hostBin, args, { env, stdio: ['ignore', 'pipe', 'pipe'] }))
}

export function run(program, args, env) {
  return new Promise((resolve) => {
    execFile(program, args, { env, timeout: 15_000 }, (error, stdout, stderr) =>
      resolve({ code: error ? (error.code ?? 1) : 0, stdout, stderr }),
    )
  })
}

export const trayHost = (env, ...args) => run('/usr/bin/python3', [path.join(services, 'tray_host.py'), ...args], env)
export const closeWindow = (env, id) => run('/usr/bin/python3', [path.join(services, 'close_window.py'), id], env)

// The X11 ids of the host's windows titled "Telvy"; only mapped ones when visibleOnly.
export async function hostWindows(env, visibleOnly) {
  const args = ['search', ...(visibleOnly ? ['--onlyvisible'] : []), '--name', '^Telvy$']
  const { stdout } = await run('xdotool', args, env)
  return stdout.split('\n').filter(Boolean)
}
