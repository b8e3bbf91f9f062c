import { computed, ref, watch } from 'vue'
import { defineStore } from 'pinia'
import { desktopNotify, isDesktopHost, setDesktopBadge } from '../desktop.js'
import { readItem, removeItem, writeItem } from '../storage.js'
import { createPinger } from '../ping.js'

export const TOAST_DURATION_MS = 4000
const BROWSER_NOTIFICATION_MS = 5000
const APP_TITLE = '텔비'

function unreadKey() {
  return 'tv:unread:' + (readItem('tv:agentId') || 'anon')
}

function loadUnread() {
  const text = readItem(unreadKey())
  if (text === null) return {}
  try {
    const parsed = JSON.parse(text)
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {}
    return Object.fromEntries(
      Object.entries(parsed).filter(([, count]) => Number.isInteger(count) && count >= 1),
    )
  } catch {
    return {}
  }
}

export function unreadTitle(total) {
  return total > 0 ? `(${total}) ${APP_TITLE}` : APP_TITLE
}

export const useNotificationsStore = defineStore('notifications', () => {
  const toasts = ref([])
  let lastToastId = 0
  const unread = ref(loadUnread())
  const playPing = createPinger()
  const totalUnread = computed(() => Object.values(unread.value).reduce((sum, n) => sum + n, 0))

  function toast(message, kind = 'info', duration = TOAST_DURATION_MS) {
    const id = ++lastToastId
    toasts.value.push({ id, kind, message })
    setTimeout(() => dismiss(id), duration)
  }

  function dismiss(id) {
    toasts.value = toasts.value.filter((t) => t.id !== id)
  }

  function refreshTitle() {
    document.title = unreadTitle(totalUnread.value)
  }

  function persist() {
    if (Object.keys(unread.value).length === 0) removeItem(unreadKey())
    else writeItem(unreadKey(), JSON.stringify(unread.value))
    refreshTitle()
  }

  function mark(conversationId) {
    unread.value[conversationId] = (unread.value[conversationId] ?? 0) + 1
    persist()
  }

  function clear(conversationId) {
    if (!Object.hasOwn(unread.value, conversationId)) return
    delete unread.value[conversationId]
    persist()
  }

  function clearAll() {
    if (Object.keys(unread.value).length === 0) return
    unread.value = {}
    persist()
  }

  function requestPermission() {
    if (typeof Notification === 'undefined' || Notification.permission !== 'default') return
    Promise.resolve(Notification.requestPermission()).catch(() => {})
  }

  function notifyBrowser(title, body) {
    if (isDesktopHost) {
      desktopNotify(title, body)
      return
    }
    if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return
    try {
      const notification = new Notification(title, {
        body,
        icon: new URL('/favicon.ico', window.location.origin).href,
        tag: `telvy-${Date.now()}`,
      })
      notification.onclick = () => {
        window.focus()
        notification.close()
      }
      setTimeout(() => notification.close(), BROWSER_NOTIFICATION_MS)
    } catch {
      // some engines only allow notifications from a service worker
    }
  }

  refreshTitle()
  watch(totalUnread, (total) => setDesktopBadge(total), { immediate: true })

  return {
    toasts,
    unread,
    totalUnread,
    toast,
    dismiss,
    mark,
    clear,
    clearAll,
    playPing,
    requestPermission,
    notifyBrowser,
  }
})
