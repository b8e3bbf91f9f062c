// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { api } from '../../../api.js'
import { useAuthStore } from '../../../stores/auth.js'
import { useNotificationsStore } from '../../../stores/notifications.js'
import { chatHub } from '../../../views/inbox/chatHub.js'
import { useConversationsStore } from '../../../views/inbox/conversations.js'

vi.mock('../../../api.js', async (importOriginal) => {
  const real = await importOriginal()
  return {
    ...real,
    api: {
      conversations: { list: vi.fn(), get: vi.fn(), claim: vi.fn() },
      visitor: { detail: vi.fn(), addNote: vi.fn() },
    },
  }
})

const AGENT = 'agent-1'
const row = (i, extra = {}) => ({
  id: `c${i}`,
  visitorId: `v${i}`,
  visitorName: `Visitor ${i}`,
  visitorNumber: i,
  status: 'Active',
  lastMessage: 'hi',
  lastMessageSender: 'Visitor',
  lastMessageAt: new Date(Date.UTC(2026, 0, 1) - i * 1000).toISOString(),
  ...extra,
})
const rows = (from, count) => Array.from({ length: count }, (_, i) => row(from + i))
const detail = (id, status = 'Active', messages = []) => ({
  conversation: { id, visitorId: `v-${id}`, visitorName: null, visitorNumber: 1, status },
  messages,
})
const visitor = (id) => ({ visitor: { id }, conversations: [], notes: [] })
const message = (conversationId, senderType = 'Visitor', extra = {}) => ({
  id: `m-${Math.random()}`,
  conversationId,
  senderType,
  senderId: senderType === 'Agent' ? AGENT : 'someone',
  body: 'hello',
  ...extra,
})

// A promise with its settle functions, to let answers arrive in a chosen order.
function deferred() {
  let resolve, reject
  const promise = new Promise((res, rej) => ((resolve = res), (reject = rej)))
  return { promise, resolve, reject }
}

let store, notifications, sent, hasFocus
// Every store of a test registers on the one page-wide hub; each test takes its reactions back.
const hubRemovers = []
const realOn = chatHub.on

beforeEach(() => {
  vi.resetAllMocks()
  localStorage.clear()
  localStorage.setItem('tv:agentId', AGENT)
  setActivePinia(createPinia())
  useAuthStore().agentId = AGENT
  notifications = useNotificationsStore()
  vi.spyOn(notifications, 'playPing').mockImplementation(() => {})
  vi.spyOn(notifications, 'notifyBrowser').mockImplementation(() => {})
  sent = []
  vi.spyOn(chatHub, 'send').mockImplementation(async (...args) => void sent.push(args))
  vi.spyOn(chatHub, 'on').mockImplementation((event, handler) => {
    const remove = realOn(event, handler)
    hubRemovers.push(remove)
    return remove
  })
  hasFocus = vi.spyOn(document, 'hasFocus').mockReturnValue(true)
  api.conversations.get.mockImplementation(async (id) => detail(id))
  api.visitor.detail.mockImplementation(async (id) => visitor(id))
  store = useConversationsStore()
  store.wireHub()
})

afterEach(() => {
  hubRemovers.splice(0).forEach((remove) => remove())
  vi.useRealTimers()
})

describe('paging', () => {
  it.each([
    ['a full first page may have more', 30, false, 0, 30, true],
    ['a short first page has no more', 12, false, 0, 30, false],
    ['keepDepth asks for the loaded depth', 75, true, 75, 75, true],
    ['keepDepth with a shorter answer', 70, true, 75, 75, false],
    ['keepDepth never asks for less than a page', 30, true, 5, 30, true],
  ])('%s', async (_, answered, keepDepth, loaded, limit, hasMore) => {
    store.list = rows(0, loaded)
    api.conversations.list.mockResolvedValueOnce(rows(0, answered))
    await store.loadFirstPage({ keepDepth })
    expect(api.conversations.list).toHaveBeenLastCalledWith(undefined, limit)
    expect(store.list).toHaveLength(answered)
    expect(store.hasMore).toBe(hasMore)
    expect(store.isInitialLoading).toBe(false)
  })

  it('pages by the last row, drops repeated rows and stops after a short page', async () => {
    api.conversations.list.mockResolvedValueOnce(rows(0, 30))
    await store.loadFirstPage()
    // The server repeats the row on the cursor's equal timestamp.
    api.conversations.list.mockResolvedValueOnce([row(29), ...rows(30, 29)])
    await store.loadMore()
    expect(api.conversations.list).toHaveBeenLastCalledWith(row(29).lastMessageAt, 30)
    expect(store.list.map((r) => r.id)).toEqual(rows(0, 59).map((r) => r.id))
    expect(store.hasMore).toBe(true)
    api.conversations.list.mockResolvedValueOnce([])
    await store.loadMore()
    expect(store.hasMore).toBe(false)
    await store.loadMore()
    expect(api.conversations.list).toHaveBeenCalledTimes(3)
  })

  it('never overlaps loadMore and keeps state on failure', async () => {
    store.list = rows(0, 30)
    const answer = deferred()
    api.conversations.list.mockReturnValueOnce(answer.promise)
    const first = store.loadMore()
    expect(store.isLoadingMore).toBe(true)
    await store.loadMore()
    answer.reject(new Error('offline'))
    await expect(first).rejects.toThrow('offline')
    expect(api.conversations.list).toHaveBeenCalledOnce()
    expect(store.isLoadingMore).toBe(false)
    expect(store.hasMore).toBe(true)
    expect(store.list).toHaveLength(30)
  })

  it('does nothing on an empty list and ends the initial loading on failure', async () => {
    await store.loadMore()
    expect(api.conversations.list).not.toHaveBeenCalled()
    api.conversations.list.mockRejectedValueOnce(new Error('down'))
    await expect(store.loadFirstPage()).rejects.toThrow('down')
    expect(store.isInitialLoading).toBe(false)
  })

  it('drops list answers that arrive after reset', async () => {
    const answer = deferred()
    api.conversations.list.mockReturnValueOnce(answer.promise)
    const loading = store.loadFirstPage()
    store.reset()
    answer.resolve(rows(0, 30))
    await loading
    expect(store.list).toEqual([])
    expect(store.isInitialLoading).toBe(true)
  })
})

describe('open', () => {
  it('claims a queued row before loading detail and visitor, and clears its unread count', async () => {
    store.list = [row(1, { status: 'Queued' })]
    notifications.mark('c1')
    const order = []
    api.conversations.claim.mockImplementation(async () => void order.push('claim'))
    api.conversations.get.mockImplementation(async (id) => (order.push('get'), detail(id)))
    api.visitor.detail.mockImplementation(async (id) => (order.push('visitor'), visitor(id)))
    await store.open('c1')
    expect(order).toEqual(['claim', 'get', 'visitor'])
    expect(notifications.unread.c1).toBeUndefined()
    expect(store.current.id).toBe('c1')
    expect(store.currentVisitor.visitor.id).toBe('v-c1')
  })

  it.each([
    ['an active row', [row(1)], 'c1'],
    ['a conversation not in the list', [], 'c9'],
  ])('does not claim %s', async (_, list, id) => {
    store.list = list
    await store.open(id)
    expect(api.conversations.claim).not.toHaveBeenCalled()
    expect(store.currentDetail.conversation.id).toBe(id)
  })

  it('loads the detail even when the claim fails', async () => {
    store.list = [row(1, { status: 'Queued' })]
    api.conversations.claim.mockRejectedValueOnce(new Error('409'))
    await store.open('c1')
    expect(store.currentDetail.conversation.id).toBe('c1')
  })

  it('drops late answers for a conversation that is no longer current', async () => {
    const slow = deferred()
    api.conversations.get.mockImplementation((id) => (id === 'a' ? slow.promise : Promise.resolve(detail(id))))
    const first = store.open('a')
    await store.open('b')
    slow.resolve(detail('a'))
    await first
    expect(store.currentId).toBe('b')
    expect(store.currentDetail.conversation.id).toBe('b')
    expect(store.currentVisitor.visitor.id).toBe('v-b')
  })

  it('drops a late visitor answer and never shows the old thread under the new id', async () => {
    const slowVisitor = deferred()
    api.visitor.detail.mockImplementationOnce(() => slowVisitor.promise)
    const first = store.open('a')
    await vi.waitFor(() => expect(store.currentDetail?.conversation.id).toBe('a'))
    const slowDetail = deferred()
    api.conversations.get.mockImplementationOnce(() => slowDetail.promise)
    const second = store.open('b')
    expect(store.currentDetail).toBeNull()
    expect(store.currentVisitor).toBeNull()
    slowVisitor.resolve(visitor('v-a'))
    await first
    expect(store.currentVisitor).toBeNull()
    slowDetail.resolve(detail('b'))
    await second
    expect(store.currentVisitor.visitor.id).toBe('v-b')
  })
})

describe('hub reactions', () => {
  beforeEach(async () => {
    store.list = [row(1), row(2, { visitorName: '' })]
    await store.open('c1')
  })

  it('appends a visitor message to the open thread without alerts while the agent looks', () => {
    store.visitorDraft = 'typing...'
    chatHub.emit('MessageReceived', message('c1'))
    expect(store.currentDetail.messages).toHaveLength(1)
    expect(store.visitorDraft).toBe('')
    expect(notifications.unread.c1).toBeUndefined()
    expect(notifications.playPing).not.toHaveBeenCalled()
  })

  it('marks, pings and notifies while the window is in the background; focus clears the mark', () => {
    hasFocus.mockReturnValue(false)
    chatHub.emit('MessageReceived', message('c1', 'Visitor', { body: 'x'.repeat(100) }))
    expect(store.currentDetail.messages).toHaveLength(1)
    expect(notifications.unread.c1).toBe(1)
    expect(notifications.playPing).toHaveBeenCalledOnce()
    expect(notifications.notifyBrowser).toHaveBeenCalledWith('Visitor 1 — 새 메시지', 'x'.repeat(80))
    expect(document.title).toBe('(1) 텔비')
    window.dispatchEvent(new Event('focus'))
    expect(notifications.unread.c1).toBeUndefined()
  })

  it.each([
    ['a row without a name', 'c2', '방문자'],
    ['a conversation not in the list', 'c404', '방문자'],
  ])('notifies %s as 방문자 and leaves the open thread alone', (_, id, name) => {
    chatHub.emit('MessageReceived', message(id))
    expect(notifications.unread[id]).toBe(1)
    expect(notifications.notifyBrowser).toHaveBeenCalledWith(`${name} — 새 메시지`, 'hello')
    expect(store.currentDetail.messages).toHaveLength(0)
  })

  it.each([['Agent'], ['System']])('appends %s messages without ping or mark', (senderType) => {
    hasFocus.mockReturnValue(false)
    chatHub.emit('MessageReceived', message('c1', senderType))
    expect(store.currentDetail.messages).toHaveLength(1)
    expect(notifications.totalUnread).toBe(0)
    expect(notifications.playPing).not.toHaveBeenCalled()
  })

  it('does not append a message twice', () => {
    const m = message('c1')
    chatHub.emit('MessageReceived', m)
    chatHub.emit('MessageReceived', m)
    expect(store.currentDetail.messages).toHaveLength(1)
  })

  it('shows drafts and typing of the open conversation only', () => {
    chatHub.emit('Draft', { conversationId: 'c1', body: 'half' })
    chatHub.emit('Draft', { conversationId: 'c2', body: 'other' })
    expect(store.visitorDraft).toBe('half')
    chatHub.emit('Draft', { conversationId: 'c1' })
    expect(store.visitorDraft).toBe('')
    chatHub.emit('Typing', { conversationId: 'c1', who: 'agent', isTyping: true })
    expect(store.visitorTyping).toBe(false)
    chatHub.emit('Typing', { conversationId: 'c1', who: 'visitor', isTyping: true })
    expect(store.visitorTyping).toBe(true)
    chatHub.emit('MessageReceived', message('c1'))
    expect(store.visitorTyping).toBe(true)
  })

  it('reloads the list keeping depth on updates and marks the open conversation closed', async () => {
    api.conversations.list.mockResolvedValue(rows(1, 2))
    chatHub.emit('ConversationUpdated', {})
    expect(api.conversations.list).toHaveBeenLastCalledWith(undefined, 30)
    chatHub.emit('ConversationClosed', 'c2')
    expect(store.currentDetail.conversation.status).toBe('Active')
    chatHub.emit('ConversationClosed', 'c1')
    expect(store.currentDetail.conversation.status).toBe('Closed')
    expect(api.conversations.list).toHaveBeenCalledTimes(3)
  })

  it('a failed hub-driven reload leaves the list as it was', async () => {
    api.conversations.list.mockRejectedValueOnce(new Error('down'))
    chatHub.emit('ConversationUpdated')
    await new Promise((r) => setTimeout(r))
    expect(store.list).toHaveLength(2)
  })

  it('reloads the shown visitor only', async () => {
    api.visitor.detail.mockClear()
    chatHub.emit('VisitorUpdated', { visitorId: 'someone-else' })
    chatHub.emit('VisitorUpdated', { visitorId: 'v-c1' })
    expect(api.visitor.detail).toHaveBeenCalledExactlyOnceWith('v-c1')
  })

  it('shows a refusal and closes only the open conversation', () => {
    chatHub.emit('SendRejected', { conversationId: 'c2', reason: '종료됨' })
    expect(store.currentDetail.conversation.status).toBe('Active')
    chatHub.emit('SendRejected', { conversationId: 'c1', reason: '종료됨' })
    expect(store.currentDetail.conversation.status).toBe('Closed')
    expect(notifications.toasts.map((t) => [t.kind, t.message])).toEqual([
      ['err', '전송 거부: 종료됨'],
      ['err', '전송 거부: 종료됨'],
    ])
  })

  it('after a reconnect reloads the list and the open conversation without claiming', async () => {
    store.list = [row(1, { status: 'Queued' })]
    api.conversations.list.mockResolvedValue([row(1)])
    api.conversations.get.mockResolvedValueOnce(detail('c1', 'Active', [message('c1')]))
    chatHub.emit('reconnected')
    await vi.waitFor(() => expect(store.currentDetail.messages).toHaveLength(1))
    expect(api.conversations.list).toHaveBeenCalledWith(undefined, 30)
    expect(api.conversations.claim).not.toHaveBeenCalled()
  })

  it('reset then wireHub again does not double any reaction', () => {
    hasFocus.mockReturnValue(false)
    store.reset()
    store.wireHub()
    store.wireHub()
    store.list = [row(1)]
    chatHub.emit('MessageReceived', message('c1'))
    expect(notifications.unread.c1).toBe(1)
    expect(notifications.playPing).toHaveBeenCalledOnce()
  })
})

describe('sending', () => {
  it('sends, closes and reports typing only with an open conversation', async () => {
    await store.send('hi')
    await store.closeConv()
    store.reportTyping()
    expect(sent).toEqual([])
    await store.open('c1')
    await store.send('hi')
    await store.closeConv()
    expect(sent).toEqual([
      ['SendMessage', 'c1', 'hi'],
      ['CloseConversation', 'c1'],
    ])
    expect(store.currentDetail.messages).toEqual([])
  })

  it('sends one stop 1,200 ms after the last input, for the conversation typed in', async () => {
    vi.useFakeTimers()
    await store.open('c1')
    store.reportTyping()
    vi.advanceTimersByTime(1000)
    store.reportTyping()
    vi.advanceTimersByTime(1000)
    await store.open('c2')
    vi.advanceTimersByTime(199)
    expect(sent).toEqual([
      ['Typing', 'c1', true],
      ['Typing', 'c1', true],
    ])
    vi.advanceTimersByTime(1)
    expect(sent.at(-1)).toEqual(['Typing', 'c1', false])
    expect(sent).toHaveLength(3)
  })

  it('adds a note to the shown visitor and reloads it', async () => {
    await store.addNote('nothing open')
    expect(api.visitor.addNote).not.toHaveBeenCalled()
    await store.open('c1')
    api.visitor.detail.mockResolvedValueOnce({ ...visitor('v-c1'), notes: [{ id: 'n1', body: 'vip' }] })
    await store.addNote('vip')
    expect(api.visitor.addNote).toHaveBeenCalledWith('v-c1', 'vip')
    expect(store.currentVisitor.notes).toHaveLength(1)
  })
})
