// The host's badge, notifications and updater, driven through the page's bridge under WebDriver, with a
// test notification server, a dock listening for LauncherEntry updates and a local HTTPS update server.
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import https from 'node:https'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { after, before, describe, test } from 'node:test'
import { isolatedEnv } from './support/environment.mjs'
import { hostBin, hostWindows, sleep, startTrayWatcher, stopProcess, waitFor } from './support/processes.mjs'
import { startDriver, startSession } from './support/webdriver.mjs'

const services = path.resolve(path.dirname(fileURLToPath(import.meta.url)), 'services')

// A service whose output lines are kept; its standard input stays open for commands.
async function startService(script, env) {
  const child = spawn('/usr/bin/python3', [path.join(services, script)], { env, stdio: ['pipe', 'pipe', 'inherit'] })
  const lines = []
  let buffer = ''
  child.stdout.setEncoding('utf8').on('data', (chunk) => {
    buffer += chunk
    let end
    while ((end = buffer.indexOf('\n')) >= 0) {
      lines.push(buffer.slice(0, end))
      buffer = buffer.slice(end + 1)
    }
  })
  await waitFor(() => lines.includes('ready'), 10_000, `${script} to start`)
  return { lines, send: (line) => child.stdin.write(`${line}\n`), stop: () => stopProcess(child) }
}

// A certificate authority and a certificate for 127.0.0.1 signed by it, made with openssl.
function makeCertificates(dir) {
  const openssl = (...args) => execFileSync('openssl', args, { cwd: dir, stdio: 'ignore' })
  openssl('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '2',
    '-subj', '/CN=Telvy test CA', '-keyout', 'ca.key', '-out', 'ca.pem')
  openssl('req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-subj', '/CN=127.0.0.1',
    '-keyout', 'server.key', '-out', 'server.csr')
  writeFileSync(path.join(dir, 'san.ext'), 'subjectAltName=IP:127.0.0.1\n')
  openssl('x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '2',
    '-extfile', 'san.ext', '-out', 'server.pem')
  return { ca: path.join(dir, 'ca.pem'), key: readFileSync(path.join(dir, 'server.key')), cert: readFileSync(path.join(dir, 'server.pem')) }
}

// Serves files from a table that the tests change.
function startUpdateServer({ key, cert }, files) {
  const server = https.createServer({ key, cert }, (request, response) => {
    const body = files[request.url]
    response.writeHead(body === undefined ? 404 : 200).end(body)
  })
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)))
}

describe('badge, notifications and updater', () => {
  let env, work, watcher, notifications, dock, updates, driver, session
  const files = {}
  let installerMarker

  // Release 0.2.0 with its installer, signed with the given key.
  function serveUpdate(key) {
    const installer = `#!/bin/sh\ntouch '${installerMarker}'\n`
    writeFileSync(path.join(work, 'installer.run'), installer)
    execFileSync('minisign', ['-S', '-s', key, '-m', 'installer.run'], { cwd: work, stdio: 'ignore' })
    files['/downloads/installer.run'] = installer
    files['/downloads/latest.json'] = JSON.stringify({
      version: '0.2.0',
      notes: '빠른 답장',
      pub_date: '2026-12-01T09:30:00Z',
      url: `https://127.0.0.1:${updates.address().port}/downloads/installer.run`,
      signature: readFileSync(path.join(work, 'installer.run.minisig')).toString('base64'),
    })
  }

  // The console's own update check asks the agent; the agent accepts.
  async function acceptOfferedUpdate() {
    const question = await waitFor(() => session.alertText().catch(() => null), 20_000, 'the update question')
    assert.equal(question, '새 버전 0.2.0이 나왔어요. 지금 업데이트할까요?\n\n빠른 답장')
    await session.acceptAlert()
  }

  before(async () => {
    env = isolatedEnv()
    work = path.join(env.XDG_RUNTIME_DIR, 'updates')
    mkdirSync(work)
    const certificates = makeCertificates(work)
    updates = await startUpdateServer(certificates, files)
    execFileSync('minisign', ['-G', '-W', '-p', 'release.pub', '-s', 'release.key'], { cwd: work, stdio: 'ignore' })
    execFileSync('minisign', ['-G', '-W', '-p', 'other.pub', '-s', 'other.key'], { cwd: work, stdio: 'ignore' })
    installerMarker = path.join(work, 'installed')
    Object.assign(env, {
      TELVY_TEST_CA_FILE: certificates.ca,
      TELVY_TEST_UPDATER_ENDPOINT: `https://127.0.0.1:${updates.address().port}/downloads/latest.json`,
      TELVY_TEST_UPDATER_PUBKEY: readFileSync(path.join(work, 'release.pub')).toString('base64'),
    })
    // Served from the start: the console checks for updates 4 s after its page loads.
    serveUpdate('other.key')
    // The agent allowed notifications at an earlier start.
    mkdirSync(path.join(env.XDG_CONFIG_HOME, 'io.telvy.desktop'), { recursive: true })
    writeFileSync(path.join(env.XDG_CONFIG_HOME, 'io.telvy.desktop', 'notification-permission'), 'granted\n')

    watcher = await startTrayWatcher(env)
    notifications = await startService('notification_server.py', env)
    dock = await startService('dock.py', env)
    driver = await startDriver(env)
    session = await startSession(driver, hostBin)
    await session.waitFor('#login-email')
  })

  test('the console offers the update; one that does not verify is refused and the program keeps running', async () => {
    await acceptOfferedUpdate()
    await sleep(2000)
    assert.equal(existsSync(installerMarker), false)
    assert.deepEqual(await session.invoke('app:version', {}), { value: '0.1.0' })
    const update = await session.invoke('updater:check', {})
    assert.deepEqual(
      { version: update.value?.version, body: update.value?.body, date: update.value?.date, current: update.value?.currentVersion },
      { version: '0.2.0', body: '빠른 답장', date: '2026-12-01T09:30:00Z', current: '0.1.0' },
    )
    const refused = await session.invoke('updater:download_and_install', { version: '0.2.0' })
    assert.match(refused.error ?? '', /^the update's signature does not verify: /)
  })

  after(async () => {
    await session?.close()
    await driver?.stop()
    for (const service of [dock, notifications, watcher]) await service?.stop()
    updates?.close()
  })

  test('update_unread_badge sets and clears the dock badge; bad counts are rejected', async () => {
    // The console sends its own count (0) when it starts; only what follows is this test's.
    await sleep(500)
    const updates = () => dock.lines.filter((line) => line.startsWith('update ')).slice(seen)
    const seen = dock.lines.filter((line) => line.startsWith('update ')).length
    for (const count of [3, 10, 0]) assert.deepEqual(await session.invoke('update_unread_badge', { count }), { value: null })
    const uri = 'application://io.telvy.desktop.desktop'
    await waitFor(() => updates().length >= 3, 10_000, 'three dock updates')
    assert.deepEqual(updates(), [
      `update ${uri} 3 true`,
      `update ${uri} 10 true`,
      `update ${uri} 0 false`,
    ])
    const expected = ', expected a whole number from 0 to 4294967295'
    const prefix = 'invalid args `count` for command `update_unread_badge`: '
    for (const [args, reason] of [
      [{}, 'missing required key `count`'],
      [{ count: -1 }, `invalid value: integer \`-1\`${expected}`],
      [{ count: 2.5 }, `invalid type: floating point \`2.5\`${expected}`],
      [{ count: '3' }, `invalid type: text \`"3"\`${expected}`],
      [{ count: 4294967296 }, `invalid value: integer \`4294967296\`${expected}`],
    ]) {
      assert.deepEqual(await session.invoke('update_unread_badge', args), { error: prefix + reason })
    }
    await sleep(300)
    assert.equal(updates().length, 3, 'rejections leave the dock alone')
  })

  test("the page's Notification posts to the notification server; a click brings the window forward", async () => {
    const page = await session.executeAsync(`
      const done = arguments[arguments.length - 1]
      let readonly
      try { Notification.permission = 'denied' } catch (error) { readonly = error.message }
      Notification.requestPermission().then((answer) => {
        const shown = new Notification('손님 — 새 메시지', { body: '안녕하세요' })
        shown.onshow = () => done({ answer, readonly, permission: Notification.permission, title: shown.title })
        shown.onerror = () => done({ error: 'not shown' })
      })`)
    assert.deepEqual(page, { answer: 'granted', readonly: 'Readonly property', permission: 'granted', title: '손님 — 새 메시지' })
    const shown = JSON.parse(await waitFor(() => notifications.lines.find((line) => line.startsWith('{')), 10_000, 'a notification'))
    assert.equal(shown.summary, '손님 — 새 메시지')
    assert.equal(shown.body, '안녕하세요')
    assert.equal(shown.app_name, 'Telvy')
    assert.equal(shown.desktop_entry, 'io.telvy.desktop')
    assert.ok(shown.actions.includes('default'))

    const entry = path.join(env.XDG_DATA_HOME, 'applications', 'io.telvy.desktop.desktop')
    assert.match(readFileSync(entry, 'utf8'), /^StartupWMClass=io\.telvy\.desktop$/m)

    assert.deepEqual(await session.invoke('window:hide', {}), { value: null })
    await waitFor(async () => (await hostWindows(env, true)).length === 0, 10_000, 'the window to hide')
    notifications.send(`click ${shown.id}`)
    await waitFor(async () => (await hostWindows(env, true)).length === 1, 10_000, 'the window to come forward')
  })


  test('a verified update offered after a reload starts its installer and ends the program', async () => {
    serveUpdate('release.key')
    await session.refresh()
    await acceptOfferedUpdate()
    await waitFor(() => existsSync(installerMarker), 20_000, 'the installer to run')
    await waitFor(async () => (await hostWindows(env, false)).length === 0, 15_000, 'the program to end')
  })
})
