import { onBeforeUnmount, onMounted } from 'vue'

function isTypingTarget(target) {
  if (!target || target.nodeType !== 1) return false
  const tag = target.tagName
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || target.isContentEditable
}

export function shortcutMatches(entry, event) {
  if (event.key?.toLowerCase() !== entry.key.toLowerCase()) return false
  if (Boolean(entry.mod) !== (event.ctrlKey || event.metaKey)) return false
  if (Boolean(entry.shift) !== event.shiftKey) return false
  return Boolean(entry.inTyping) || !isTypingTarget(event.target)
}

// Binds the entries to the window's key-down events while the calling component is mounted.
// Every matching entry runs, in order.
export function bindShortcuts(entries) {
  const onKeyDown = (event) => {
    for (const entry of entries) if (shortcutMatches(entry, event)) entry.handler(event)
  }
  onMounted(() => window.addEventListener('keydown', onKeyDown))
  onBeforeUnmount(() => window.removeEventListener('keydown', onKeyDown))
}
