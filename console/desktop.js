// The only module of the console that knows the desktop host exists. In a browser every operation
// returns at once; inside the host, the host's script interfaces (desktop-host.js) are loaded on
// first use. No operation lets an error escape.

export const isDesktopHost = typeof window !== 'undefined' && window.__TELVY__ != null

let hostInterfaces = null
function host() {
  hostInterfaces ??= import('./desktop-host.js')
  return hostInterfaces
}

export async function desktopNotify(title, body) {
  if (!isDesktopHost) return false
  try {
    const { notification } = await host()
    let permitted = await notification.isPermissionGranted()
    if (!permitted) permitted = (await notification.requestPermission()) === 'granted'
    if (!permitted) return false
    await notification.notify(title, body)
    return true
  } catch (error) {
    console.warn('[desktop notify]', error)
    return false
  }
}

export async function setDesktopBadge(count) {
  if (!isDesktopHost) return
  try {
    const { invokeCommand } = await host()
    const clamped = Math.min(999, Math.max(0, Math.trunc(Number(count) || 0)))
    await invokeCommand('update_unread_badge', { count: clamped })
  } catch (error) {
    console.warn('[desktop badge]', error)
  }
}

export async function checkForUpdate({ silent = false } = {}) {
  if (!isDesktopHost) return false
  try {
    const { updater } = await host()
    const update = await updater.check()
    if (!update) return false
    if (!silent && !window.confirm(`새 버전 ${update.version}이 나왔어요. 지금 업데이트할까요?\n\n${update.body ?? ''}`)) {
      return false
    }
    await updater.downloadAndInstall(update)
    return true
  } catch (error) {
    console.warn('[desktop updater]', error)
    return false
  }
}

// The chat server's public origin, which the widget embed code names. Inside the host the page's own
// origin is the host's private app origin, so the host is asked.
export async function chatServerOrigin() {
  if (!isDesktopHost) return window.location.origin
  try {
    const { app } = await host()
    return await app.serverOrigin()
  } catch (error) {
    console.warn('[desktop origin]', error)
    return window.location.origin
  }
}
