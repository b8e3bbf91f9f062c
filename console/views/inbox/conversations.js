import { defineStore } from 'pinia'
import { computed, ref, shallowRef } from 'vue'
import { api } from '../../api.js'
import { useAuthStore } from '../../stores/auth.js'
import { useNotificationsStore } from '../../stores/notifications.js'
import { chatHub, HUB_RECONNECTED } from './chatHub.js'

export const PAGE_SIZE = 30
export const TYPING_STOP_MS = 1200
const NOTIFY_TEXT_LENGTH = 80

// The live inbox's state. `list` and `currentDetail` are replaced, never mutated in place, so that
// ten thousand rows or a long thread cost no deep reactivity.
export const useConversationsStore = defineStore('conversations', () => {
  const notifications = useNotificationsStore()
  const auth = useAuthStore()

  const list = shallowRef([])
  const hasMore = ref(true)
  const isLoadingMore = ref(false)
  const isInitialLoading = ref(true)
  const currentId = ref(null)
  const currentDetail = shallowRef(null)
  const currentVisitor = shallowRef(null)
  const visitorDraft = ref('')
  const visitorTyping = ref(false)

  const current = computed(() => list.value.find((row) => row.id === currentId.value) ?? null)

  let typingStop = null
  let hubRemovers = []
  // Bumped by `reset`: list answers requested before it belong to an inbox that is gone.
  let generation = 0

  async function loadFirstPage({ keepDepth = false } = {}) {
    const limit = keepDepth ? Math.max(PAGE_SIZE, list.value.length) : PAGE_SIZE
    const asked = generation
    try {
      const rows = await api.conversations.list(undefined, limit)
      if (asked !== generation) return
      list.value = rows
      hasMore.value = rows.length >= limit
    } finally {
      if (asked === generation) isInitialLoading.value = false
    }
  }

  async function loadMore() {
    if (!hasMore.value || isLoadingMore.value || list.value.length === 0) return
    isLoadingMore.value = true
    const asked = generation
    try {
      const cursor = list.value[list.value.length - 1].lastMessageAt
      const rows = await api.conversations.list(cursor, PAGE_SIZE)
      if (asked !== generation) return
      const present = new Set(list.value.map((row) => row.id))
      const fresh = rows.filter((row) => !present.has(row.id))
      if (fresh.length) list.value = list.value.concat(fresh)
      hasMore.value = rows.length >= PAGE_SIZE
    } finally {
      isLoadingMore.value = false
    }
  }

  // Detail and visitor of `id`, dropped when another conversation was opened meanwhile, so both
  // always belong to `currentId`.
  async function loadCurrent(id) {
    const detail = await api.conversations.get(id)
    if (currentId.value !== id) return
    currentDetail.value = detail
    const visitor = await api.visitor.detail(detail.conversation.visitorId)
    if (currentId.value === id) currentVisitor.value = visitor
  }

  async function open(id) {
    if (currentDetail.value?.conversation.id !== id) {
      currentDetail.value = null
      currentVisitor.value = null
    }
    currentId.value = id
    notifications.clear(id)
    visitorDraft.value = ''
    visitorTyping.value = false
    if (list.value.find((row) => row.id === id)?.status === 'Queued') {
      try {
        await api.conversations.claim(id)
      } catch {
        // The detail is loaded whether or not the claim went through.
      }
      if (currentId.value !== id) return
    }
    await loadCurrent(id)
  }

  async function reloadVisitor() {
    const conversation = currentDetail.value?.conversation
    if (!conversation) return
    const visitor = await api.visitor.detail(conversation.visitorId)
    if (currentId.value === conversation.id) currentVisitor.value = visitor
  }

  async function addNote(text) {
    const visitor = currentVisitor.value
    if (!visitor) return
    await api.visitor.addNote(visitor.visitor.id, text)
    await reloadVisitor()
  }

  async function send(text) {
    if (currentId.value !== null) await chatHub.send('SendMessage', currentId.value, text)
  }

  async function closeConv() {
    if (currentId.value !== null) await chatHub.send('CloseConversation', currentId.value)
  }

  function reportTyping() {
    const id = currentId.value
    if (id === null) return
    chatHub.send('Typing', id, true)
    clearTimeout(typingStop)
    typingStop = setTimeout(() => {
      typingStop = null
      chatHub.send('Typing', id, false)
    }, TYPING_STOP_MS)
  }

  function markOpenClosed(id) {
    const detail = currentDetail.value
    if (!detail || detail.conversation.id !== id) return
    currentDetail.value = { ...detail, conversation: { ...detail.conversation, status: 'Closed' } }
  }

  function reloadListQuietly() {
    loadFirstPage({ keepDepth: true }).catch(() => {})
  }

  const reactions = {
    MessageReceived(message) {
      const detail = currentDetail.value
      if (detail && message.conversationId === detail.conversation.id) {
        if (!detail.messages.some((m) => m.id === message.id)) {
          currentDetail.value = { ...detail, messages: detail.messages.concat(message) }
        }
      }
      const looking = message.conversationId === currentId.value && document.hasFocus()
      if (message.senderType === 'Visitor' && message.senderId !== auth.agentId && !looking) {
        const row = list.value.find((r) => r.id === message.conversationId)
        const name = row?.visitorName || '방문자'
        notifications.mark(message.conversationId)
        notifications.playPing()
        notifications.notifyBrowser(`${name} — 새 메시지`, (message.body ?? '').slice(0, NOTIFY_TEXT_LENGTH))
      }
      if (message.conversationId === currentId.value && message.senderType === 'Visitor') {
        visitorDraft.value = ''
      }
    },
    ConversationUpdated() {
      reloadListQuietly()
    },
    ConversationClosed(id) {
      reloadListQuietly()
      markOpenClosed(id)
    },
    VisitorUpdated(payload) {
      if (payload?.visitorId === currentVisitor.value?.visitor.id) reloadVisitor().catch(() => {})
    },
    Draft(payload) {
      if (payload?.conversationId === currentId.value) visitorDraft.value = payload.body || ''
    },
    Typing(payload) {
      if (payload?.conversationId === currentId.value && payload.who === 'visitor') {
        visitorTyping.value = Boolean(payload.isTyping)
      }
    },
    SendRejected(payload) {
      notifications.toast('전송 거부: ' + payload?.reason, 'err')
      markOpenClosed(payload?.conversationId)
    },
    // Events sent while the connection was down are not replayed: fetch what they changed.
    [HUB_RECONNECTED]() {
      reloadListQuietly()
      const id = currentId.value
      if (id !== null) loadCurrent(id).catch(() => {})
    },
  }

  function wireHub() {
    for (const remove of hubRemovers) remove()
    hubRemovers = Object.entries(reactions).map(([event, reaction]) => chatHub.on(event, reaction))
  }

  function reset() {
    generation++
    list.value = []
    hasMore.value = true
    isInitialLoading.value = true
    currentId.value = null
    currentDetail.value = null
    currentVisitor.value = null
  }

  window.addEventListener('focus', () => {
    if (currentId.value !== null) notifications.clear(currentId.value)
  })

  return {
    list,
    hasMore,
    isLoadingMore,
    isInitialLoading,
    currentId,
    currentDetail,
    currentVisitor,
    visitorDraft,
    visitorTyping,
    current,
    loadFirstPage,
    loadMore,
    open,
    reloadVisitor,
    addNote,
    send,
    closeConv,
    reportTyping,
    wireHub,
    reset,
  }
})
