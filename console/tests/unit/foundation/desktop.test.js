import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'

const hostModuleLoaded = vi.fn()
vi.mock('../../../desktop-host.js', async (importOriginal) => {
  hostModuleLoaded()
  return importOriginal()
})

// desktop.js decides isDesktopHost when it is evaluated, so each case imports it afresh.
async function loadBridge(invoke) {
  vi.resetModules()
  if (invoke) window.__TELVY__ = Object.freeze({ invoke })
  else delete window.__TELVY__
  return import('../../../desktop.js')
}

beforeEach(() => hostModuleLoaded.mockClear())
afterEach(() => {
  delete window.__TELVY__
  vi.unstubAllGlobals()
})

describe('in a browser', () => {
  it('does nothing, asks nothing and loads no host module', async () => {
    const confirm = vi.fn()
    vi.stubGlobal('confirm', confirm)
    const bridge = await loadBridge(null)
    expect(bridge.isDesktopHost).toBe(false)
    expect(await bridge.desktopNotify('t', 'b')).toBe(false)
    expect(await bridge.setDesktopBadge(3)).toBeUndefined()
    expect(await bridge.checkForUpdate()).toBe(false)
    expect(await bridge.chatServerOrigin()).toBe(window.location.origin)
    expect(confirm).not.toHaveBeenCalled()
    expect(hostModuleLoaded).not.toHaveBeenCalled()
  })
})

describe('inside the host', () => {
  function hostWith(answers) {
    return vi.fn(async (operation) => {
      const answer = answers[operation]
      if (answer instanceof Error) throw answer
      return typeof answer === 'function' ? answer() : (answer ?? null)
    })
  }

  it.each([
    [1500, 999],
    [-3, 0],
    [0, 0],
    [7, 7],
  ])('sends the badge count %i as %i', async (count, sent) => {
    const invoke = hostWith({})
    const bridge = await loadBridge(invoke)
    await bridge.setDesktopBadge(count)
    expect(invoke).toHaveBeenCalledExactlyOnceWith('update_unread_badge', { count: sent })
  })

  it('logs a failed badge and does not throw', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const failure = new Error('badge decode: bad png')
    const bridge = await loadBridge(hostWith({ update_unread_badge: failure }))
    await expect(bridge.setDesktopBadge(2)).resolves.toBeUndefined()
    expect(warn).toHaveBeenCalledWith('[desktop badge]', failure)
  })

  it('notifies when permitted, asking once when not yet', async () => {
    const invoke = hostWith({
      'notification:is_permission_granted': false,
      'notification:request_permission': 'granted',
    })
    const bridge = await loadBridge(invoke)
    expect(await bridge.desktopNotify('Kim — 새 메시지', 'hi')).toBe(true)
    expect(invoke.mock.calls).toEqual([
      ['notification:is_permission_granted', {}],
      ['notification:request_permission', {}],
      ['notification:notify', { title: 'Kim — 새 메시지', body: 'hi' }],
    ])
  })

  it('shows nothing when permission is refused', async () => {
    const invoke = hostWith({
      'notification:is_permission_granted': false,
      'notification:request_permission': 'denied',
    })
    const bridge = await loadBridge(invoke)
    expect(await bridge.desktopNotify('t', 'b')).toBe(false)
    expect(invoke).not.toHaveBeenCalledWith('notification:notify', expect.anything())
  })

  it('logs a failed notification and yields false', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const bridge = await loadBridge(hostWith({ 'notification:is_permission_granted': new Error('x') }))
    expect(await bridge.desktopNotify('t', 'b')).toBe(false)
    expect(warn.mock.calls[0][0]).toBe('[desktop notify]')
  })

  it('asks before installing an update, with empty notes after one empty line', async () => {
    const confirm = vi.fn(() => false)
    vi.stubGlobal('confirm', confirm)
    const invoke = hostWith({ 'updater:check': { version: '1.2.0', body: null } })
    const bridge = await loadBridge(invoke)
    expect(await bridge.checkForUpdate()).toBe(false)
    expect(confirm).toHaveBeenCalledExactlyOnceWith('새 버전 1.2.0이 나왔어요. 지금 업데이트할까요?\n\n')
    expect(invoke).not.toHaveBeenCalledWith('updater:download_and_install', expect.anything())
  })

  it('installs an accepted update, and a silent one without asking', async () => {
    const confirm = vi.fn(() => true)
    vi.stubGlobal('confirm', confirm)
    const invoke = hostWith({ 'updater:check': { version: '1.2.0', body: '- faster' } })
    const bridge = await loadBridge(invoke)
    expect(await bridge.checkForUpdate()).toBe(true)
    expect(confirm).toHaveBeenCalledWith('새 버전 1.2.0이 나왔어요. 지금 업데이트할까요?\n\n- faster')
    expect(invoke).toHaveBeenLastCalledWith('updater:download_and_install', { version: '1.2.0' })
    confirm.mockClear()
    expect(await bridge.checkForUpdate({ silent: true })).toBe(true)
    expect(confirm).not.toHaveBeenCalled()
  })

  it('yields false when up to date or when the check fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(await (await loadBridge(hostWith({ 'updater:check': null }))).checkForUpdate()).toBe(false)
    const failing = await loadBridge(hostWith({ 'updater:check': new Error('offline') }))
    expect(await failing.checkForUpdate()).toBe(false)
    expect(warn.mock.calls[0][0]).toBe('[desktop updater]')
  })

  it("asks the host for the chat server's public origin", async () => {
    const bridge = await loadBridge(hostWith({ 'app:server_origin': 'https://chat.example.com' }))
    expect(await bridge.chatServerOrigin()).toBe('https://chat.example.com')
  })
})
