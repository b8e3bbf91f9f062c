// Starts the real chat server on a free port with an in-memory database, serving the console build.
import { spawn } from 'node:child_process'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { existsSync } from 'node:fs'

const consoleDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..')
const READY_TIMEOUT_MS = 20_000
const STOP_TIMEOUT_MS = 5_000

export const serverBin = process.env.TELVY_SERVER_BIN || path.resolve(consoleDir, '../build/test/server/telvy-server')
export const consoleDist = process.env.TELVY_CONSOLE_DIST || path.resolve(consoleDir, 'dist')

export async function startServer() {
  if (!existsSync(serverBin)) throw new Error(`chat server not found at ${serverBin} (set TELVY_SERVER_BIN)`)
  if (!existsSync(path.join(consoleDist, 'index.html'))) {
    throw new Error(`console build not found in ${consoleDist} (run npm run build or set TELVY_CONSOLE_DIST)`)
  }
  const child = spawn(serverBin, ['--listen', '127.0.0.1:0', '--db', ':memory:', '--console', consoleDist], {
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  let output = ''
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => fail(new Error('no readiness line')), READY_TIMEOUT_MS)
    function fail(error) {
      clearTimeout(timer)
      child.kill('SIGKILL')
      reject(new Error(`telvy-server did not start: ${error.message}\n${output}`))
    }
    function onData(chunk) {
      output += chunk
      const match = /^listening on (http:\/\/\S+)\s*$/m.exec(output)
      if (match) {
        clearTimeout(timer)
        resolve(match[1].replace(/\/$/, ''))
      }
    }
    child.stdout.setEncoding('utf8').on('data', onData)
    child.stderr.setEncoding('utf8').on('data', (chunk) => (output += chunk))
    child.once('error', fail)
    child.once('exit', (code, signal) => fail(new Error(`exited with ${code ?? signal}`)))
  })
  // Keep draining the pipes so the server never blocks on a full one.
  child.stdout.removeAllListeners('data').resume()
  child.stderr.removeAllListeners('data').resume()
  child.removeAllListeners('exit')

  return {
    url,
    consoleUrl: `${url}/console/`,
    stop: () => stopProcess(child),
  }
}

function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve()
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), STOP_TIMEOUT_MS)
    child.once('exit', () => {
      clearTimeout(timer)
      resolve()
    })
    child.kill('SIGTERM')
  })
}
