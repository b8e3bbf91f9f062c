// The page inside the host, driven through WebDriver: the app origin, the bridge and its capability.
import assert from 'node:assert/strict'
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { after, before, describe, test } from 'node:test'
import { isolatedEnv } from './support/environment.mjs'
import { hostBin, sleep, startTrayWatcher, waitFor } from './support/processes.mjs'
import { startDriver, startSession } from './support/webdriver.mjs'

const recordOpen = path.resolve(path.dirname(fileURLToPath(import.meta.url)), 'services/record_open')
const linkSchemes = ['http', 'https', 'mailto', 'tel']

// Makes services/record_open the profile's default handler of web, mail and telephone links.
function installDefaultHandler(env) {
  mkdirSync(path.join(env.XDG_DATA_HOME, 'applications'), { recursive: true })
  writeFileSync(
    path.join(env.XDG_DATA_HOME, 'applications', 'telvy-test-opener.desktop'),
    `[Desktop Entry]\nType=Application\nName=Opener\nNoDisplay=true\nExec=${recordOpen} %u\n` +
      `MimeType=${linkSchemes.map((scheme) => `x-scheme-handler/${scheme};`).join('')}\n`,
  )
  writeFileSync(
    path.join(env.XDG_CONFIG_HOME, 'mimeapps.list'),
    `[Default Applications]\n${linkSchemes.map((scheme) => `x-scheme-handler/${scheme}=telvy-test-opener.desktop\n`).join('')}`,
  )
}

describe('the console page inside the host', () => {
  let env, watcher, driver, session

  before(async () => {
    env = isolatedEnv({ TELVY_SERVER_URL: 'https://chat.example.com:8443' })
    env.TELVY_OPENED_LOG = path.join(env.XDG_RUNTIME_DIR, 'opened.txt')
    installDefaultHandler(env)
    watcher = await startTrayWatcher(env)
    driver = await startDriver(env)
    session = await startSession(driver, hostBin)
  })

  after(async () => {
    await session?.close()
    await driver?.stop()
    await watcher?.stop()
  })

  test('the sign-in page shows from the app origin, with the bridge', async () => {
    await session.waitFor('#login-email')
    assert.equal(await session.url(), 'telvy://app/login')
    const bridge = await session.execute(`
      const descriptor = Object.getOwnPropertyDescriptor(window, '__TELVY__')
      return { type: typeof window.__TELVY__.invoke, frozen: Object.isFrozen(window.__TELVY__),
               writable: descriptor.writable, configurable: descriptor.configurable,
               keys: Object.keys(window.__TELVY__) }`)
    assert.deepEqual(bridge, { type: 'function', frozen: true, writable: false, configurable: false, keys: ['invoke'] })
  })

  test('granted operations answer; others are rejected with their texts', async () => {
    assert.deepEqual(await session.invoke('app:server_origin'), { value: 'https://chat.example.com:8443' })
    assert.deepEqual(await session.invoke('app:version'), { value: '0.1.0' })
    for (const operation of ['autostart:enable', 'autostart:disable', 'autostart:is_enabled', 'window:set_size']) {
      assert.deepEqual(await session.invoke(operation, {}), { error: `operation not permitted: ${operation}` })
    }
    assert.deepEqual(await session.invoke('x:y'), { error: 'unknown operation: x:y' })
    assert.deepEqual(await session.invoke('shell:open', { path: 'file:///etc/passwd' }), {
      error: 'shell:open: not a web, mail or telephone address: file:///etc/passwd',
    })
    const autostartEntry = path.join(env.XDG_CONFIG_HOME, 'autostart', 'io.telvy.desktop.desktop')
    assert.equal(existsSync(autostartEntry), false, 'start at login stays off')
  })

  test('the embedded files are served by the lookup rules', async () => {
    const answers = await session.executeAsync(`
      const done = arguments[arguments.length - 1]
      const probe = async (path) => {
        const response = await fetch(path)
        const body = new Uint8Array(await response.arrayBuffer())
        return { status: response.status, type: response.headers.get('content-type'), size: body.length,
                 start: new TextDecoder().decode(body.slice(0, 15)) }
      }
      Promise.all(['/inbox', '/console/', '/favicon.svg', '/logo.png',
                   document.querySelector('script[type=module]').getAttribute('src').replace(/^\\.\\//, '/')]
                  .map(probe)).then(done, (error) => done(String(error)))`)
    const [inbox, consolePath, favicon, logo, script] = answers
    assert.equal(inbox.status, 200)
    assert.match(inbox.type, /^text\/html/)
    assert.equal(inbox.start.toLowerCase(), '<!doctype html>')
    assert.deepEqual(consolePath, inbox)
    assert.match(favicon.type, /^image\/svg\+xml/)
    assert.equal(logo.type, 'image/png')
    assert.ok(logo.size > 1000)
    assert.match(script.type, /^text\/javascript/)
  })

  test('the main frame does not leave the app origin', async () => {
    await session.execute(`location.href = 'https://example.com/'`)
    await sleep(1000)
    assert.equal(await session.url(), 'telvy://app/login')
    await session.execute(`window.open('https://example.com/', '_blank')`)
    await sleep(500)
    assert.equal(await session.url(), 'telvy://app/login')
  })

  test('links with target _blank to web, mail and telephone addresses open in the default handler', async () => {
    const links = [
      ['https://telvy.io/help?x=1', '_blank'],
      ['mailto:help@telvy.io', '_blank'],
      ['tel:+8225550100', '_blank'],
      ['https://example.com/same-window', ''],
      ['telvy://app/settings', '_blank'],
    ]
    await session.execute(
      `for (const [index, [href, target]] of arguments[0].entries())
         document.body.insertAdjacentHTML('beforeend',
           '<a id="link-' + index + '" href="' + href + '" target="' + target + '"><span>link ' + index + '</span></a>')`,
      links,
    )
    for (let index = 0; index < links.length; index++) await session.click(await session.find(`#link-${index} span`))
    const opened = () => (existsSync(env.TELVY_OPENED_LOG) ? readFileSync(env.TELVY_OPENED_LOG, 'utf8') : '')
    await waitFor(() => opened().split('\n').filter(Boolean).length >= 3, 10_000, 'the default handler')
    await sleep(500)
    assert.deepEqual(opened().split('\n').filter(Boolean).sort(), links.slice(0, 3).map(([href]) => href).sort())
    assert.equal(await session.url(), 'telvy://app/login')
  })
})
