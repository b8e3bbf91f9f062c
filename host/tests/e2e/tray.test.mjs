// The host as a user starts it: single instance, close-to-tray, the tray item and its menu.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { isolatedEnv } from './support/environment.mjs'
import {
  closeWindow,
  hostWindows,
  launchHost,
  startTrayWatcher,
  trayHost,
  waitFor,
} from './support/processes.mjs'

describe('the host in the tray', () => {
  let env, watcher, host, service

  const visible = async () => (await hostWindows(env, true)).length === 1
  const hidden = async () => (await hostWindows(env, true)).length === 0 && (await hostWindows(env, false)).length > 0
  const itemOfHost = (line) => line === `registered org.kde.StatusNotifierItem-${host.child.pid}-1`

  before(async () => {
    env = isolatedEnv({ TELVY_SERVER_URL: 'http://127.0.0.1:9' })
    watcher = await startTrayWatcher(env)
    host = launchHost(env)
    await waitFor(() => watcher.lines.find(itemOfHost), 20_000, 'the tray item to register')
    service = `org.kde.StatusNotifierItem-${host.child.pid}-1`
    await waitFor(visible, 20_000, 'the window to show')
  })

  after(async () => {
    await host?.stop('SIGKILL')
    await watcher?.stop()
  })

  test('the tray item shows the icon, the tooltip and the two menu items', async () => {
    const { stdout, code, stderr } = await trayHost(env, 'properties', service)
    assert.equal(code, 0, stderr)
    const item = JSON.parse(stdout)
    assert.equal(item.id, 'io.telvy.desktop')
    assert.equal(item.tooltip, 'Telvy \u2014 Agent Console')
    assert.deepEqual(item.iconSizes, [[32, 32]])
    assert.deepEqual(item.iconBytes, [32 * 32 * 4])
    assert.deepEqual(item.menu, [
      { label: 'Telvy 열기', enabled: true },
      { label: '종료', enabled: true },
    ])
  })

  test('closing hides the window and the process lives on; activation reveals it', async () => {
    const [window] = await hostWindows(env, true)
    await closeWindow(env, window)
    await waitFor(hidden, 10_000, 'the window to hide')
    assert.equal(host.child.exitCode, null)

    await trayHost(env, 'activate', service)
    await waitFor(visible, 10_000, 'activation to reveal the window')
  })

  test('"Telvy 열기" shows the hidden window', async () => {
    await closeWindow(env, (await hostWindows(env, true))[0])
    await waitFor(hidden, 10_000, 'the window to hide')
    const { code, stderr } = await trayHost(env, 'menu', service, 'Telvy 열기')
    assert.equal(code, 0, stderr)
    await waitFor(visible, 10_000, '"Telvy 열기" to show the window')
  })

  test('a second launch exits with 0 and brings the hidden window back', async () => {
    await closeWindow(env, (await hostWindows(env, true))[0])
    await waitFor(hidden, 10_000, 'the window to hide')
    const registrations = watcher.lines.length
    const windows = (await hostWindows(env, false)).length

    const second = launchHost(env, ['--ignored', 'argument'])
    const { code } = await second.exited
    assert.equal(code, 0)
    await waitFor(visible, 10_000, 'the running window to come back')
    assert.equal((await hostWindows(env, false)).length, windows, 'no second window')
    assert.equal(watcher.lines.length, registrations, 'no second tray item')
  })

  test('the item registers again when the tray watcher restarts', async () => {
    await watcher.stop()
    watcher = await startTrayWatcher(env)
    await waitFor(() => watcher.lines.find(itemOfHost), 10_000, 'the item to register again')
  })

  test('"종료" ends the host with exit code 0, also while hidden', async () => {
    await closeWindow(env, (await hostWindows(env, true))[0])
    await waitFor(hidden, 10_000, 'the window to hide')
    const { code, stderr } = await trayHost(env, 'menu', service, '종료')
    assert.equal(code, 0, stderr)
    const exit = await Promise.race([host.exited, new Promise((resolve) => setTimeout(() => resolve('running'), 10_000))])
    assert.deepEqual(exit, { code: 0, signal: null })
  })
})

test('a lock left by a killed host does not block the next start', async () => {
  const env = isolatedEnv({ TELVY_SERVER_URL: 'http://127.0.0.1:9' })
  const first = launchHost(env)
  await waitFor(async () => (await hostWindows(env, true)).length === 1, 20_000, 'the first window')
  await first.stop('SIGKILL')
  const next = launchHost(env)
  try {
    await waitFor(async () => (await hostWindows(env, true)).length === 1, 20_000, 'the next window')
    assert.equal(next.child.exitCode, null)
  } finally {
    await next.stop('SIGKILL')
  }
})
