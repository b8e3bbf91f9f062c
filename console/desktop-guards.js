import { isDesktopHost } from './desktop.js'

// Keys that would open developer tools, reload, show the source, search or print in the web view.
function isBlockedKey(event) {
  const command = event.ctrlKey || event.metaKey
  const key = (event.key ?? '').toLowerCase()
  const target = event.target
  const inTextField = target?.tagName === 'INPUT' || target?.tagName === 'TEXTAREA' || target?.isContentEditable === true
  if (key === 'f12' || key === 'f5') return true
  if (!command) return false
  if (event.shiftKey && (key === 'i' || key === 'j' || key === 'c')) return true
  if (key === 'r' || key === 'u' || key === 'p') return true
  return key === 'f' && !inTextField
}

export function installDesktopGuards(target = window, inHost = isDesktopHost) {
  if (!inHost) return
  target.addEventListener('contextmenu', (event) => event.preventDefault())
  target.addEventListener('keydown', (event) => {
    if (isBlockedKey(event)) event.preventDefault()
  })
}
