// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { useAuthStore } from '../../../stores/auth.js'
import { useNotificationsStore } from '../../../stores/notifications.js'
import { chatHub } from '../../../views/inbox/chatHub.js'
import { useConversationsStore } from '../../../views/inbox/conversations.js'
import InboxView from '../../../views/inbox/InboxView.vue'

const stubs = { ConversationList: true, ChatPanel: true, InfoPanel: true }
let auth, notifications, store, calls

beforeEach(() => {
  setActivePinia(createPinia())
  auth = useAuthStore()
  notifications = useNotificationsStore()
  store = useConversationsStore()
  auth.token = 'tok'
  calls = []
  vi.spyOn(console, 'error').mockImplementation(() => {})
  vi.spyOn(store, 'wireHub').mockImplementation(() => void calls.push('wireHub'))
  vi.spyOn(notifications, 'requestPermission').mockImplementation(() => void calls.push('requestPermission'))
  vi.spyOn(chatHub, 'connect').mockImplementation(async (token) => void calls.push(`connect ${token}`))
  vi.spyOn(store, 'loadFirstPage').mockImplementation(async () => void calls.push('loadFirstPage'))
  vi.spyOn(chatHub, 'stop').mockImplementation(async () => void calls.push('stop'))
  vi.spyOn(store, 'reset').mockImplementation(() => void calls.push('reset'))
})

describe('InboxView', () => {
  it('wires, asks for permission, connects and then loads; stops and resets when left', async () => {
    let connected
    chatHub.connect.mockImplementation(() => new Promise((resolve) => (connected = resolve)))
    const wrapper = mount(InboxView, { global: { stubs } })
    await flushPromises()
    expect(calls).toEqual(['wireHub', 'requestPermission'])
    expect(chatHub.connect).toHaveBeenCalledWith('tok')
    connected()
    await flushPromises()
    expect(calls).toEqual(['wireHub', 'requestPermission', 'loadFirstPage'])
    wrapper.unmount()
    expect(calls.slice(-2)).toEqual(['stop', 'reset'])
  })

  it('reports a failed connection and a failed first page, and still loads after the first', async () => {
    chatHub.connect.mockRejectedValueOnce(new Error('negotiate failed'))
    store.loadFirstPage.mockRejectedValueOnce(new Error('500'))
    store.wireHub.mockImplementationOnce(() => {
      throw new Error('wire')
    })
    mount(InboxView, { global: { stubs } })
    await flushPromises()
    expect(store.loadFirstPage).toHaveBeenCalledOnce()
    expect(notifications.toasts.map((t) => [t.kind, t.message])).toEqual([
      ['err', '실시간 연결 실패'],
      ['err', '대화 목록 로드 실패'],
    ])
    expect(console.error.mock.calls.map((c) => c[0])).toEqual([
      '[inbox] wireHub failed',
      '[inbox] hub connect failed',
      '[inbox] loadFirstPage failed',
    ])
  })

  it('starts nothing without a token', async () => {
    auth.token = null
    mount(InboxView, { global: { stubs } })
    await flushPromises()
    expect(calls).toEqual([])
  })

  it('J and K step through the whole list; Ctrl+K focuses the search field', async () => {
    const open = vi.spyOn(store, 'open').mockResolvedValue()
    store.list = [{ id: 'a' }, { id: 'b' }]
    const search = document.createElement('input')
    search.id = 'listSearch'
    document.body.append(search)
    const wrapper = mount(InboxView, { global: { stubs }, attachTo: document.body })
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'j' }))
    store.currentId = 'a'
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'j' }))
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k' }))
    expect(open.mock.calls).toEqual([['a'], ['b'], ['a']])
    const ctrlK = new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, cancelable: true })
    window.dispatchEvent(ctrlK)
    expect(ctrlK.defaultPrevented).toBe(true)
    expect(document.activeElement).toBe(search)
    expect(open).toHaveBeenCalledTimes(3)
    wrapper.unmount()
    search.remove()
  })
})
