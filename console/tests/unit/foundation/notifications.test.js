import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import { mount } from '@vue/test-utils'
import { useNotificationsStore } from '../../../stores/notifications.js'
import ToastHost from '../../../ToastHost.vue'

function freshStore() {
  setActivePinia(createPinia())
  return useNotificationsStore()
}

beforeEach(() => {
  localStorage.clear()
  document.title = 'Telvy'
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('unread map', () => {
  it('counts, titles and stores per agent', () => {
    localStorage.setItem('tv:agentId', 'A')
    const store = freshStore()
    expect(document.title).toBe('텔비')
    store.mark('a')
    store.mark('a')
    store.mark('a')
    store.mark('b')
    expect(store.unread).toEqual({ a: 3, b: 1 })
    expect(store.totalUnread).toBe(4)
    expect(document.title).toBe('(4) 텔비')
    expect(JSON.parse(localStorage.getItem('tv:unread:A'))).toEqual({ a: 3, b: 1 })

    store.clear('a')
    expect(document.title).toBe('(1) 텔비')
    store.clear('b')
    expect(document.title).toBe('텔비')
    expect(localStorage.getItem('tv:unread:A')).toBeNull()
  })

  it('restores the map of the stored agent at creation, or of "anon"', () => {
    localStorage.setItem('tv:unread:A', '{"c1":2,"c2":1}')
    localStorage.setItem('tv:unread:anon', '{"c3":5}')
    expect(freshStore().unread).toEqual({ c3: 5 })
    localStorage.setItem('tv:agentId', 'A')
    const store = freshStore()
    expect(store.unread).toEqual({ c1: 2, c2: 1 })
    expect(document.title).toBe('(3) 텔비')
  })

  it.each(['not json', '[1,2]', 'null', '"text"'])('treats the stored text %j as an empty map', (text) => {
    localStorage.setItem('tv:unread:anon', text)
    const store = freshStore()
    expect(store.unread).toEqual({})
    store.mark('c1')
    expect(localStorage.getItem('tv:unread:anon')).toBe('{"c1":1}')
  })

  it('does not save when clearing an absent entry or an empty map', () => {
    const store = freshStore()
    store.mark('c1')
    const setItem = vi.spyOn(Storage.prototype, 'setItem')
    const removeItem = vi.spyOn(Storage.prototype, 'removeItem')
    store.clear('other')
    store.clearAll()
    store.clearAll()
    expect(setItem).not.toHaveBeenCalled()
    expect(removeItem).toHaveBeenCalledTimes(1)
    expect(store.unread).toEqual({})
  })

  it('writes under the key of an agent who signs in later', () => {
    const store = freshStore()
    localStorage.setItem('tv:agentId', 'B')
    store.mark('c1')
    expect(localStorage.getItem('tv:unread:B')).toBe('{"c1":1}')
  })

  it('keeps counting when storage refuses to save', () => {
    const store = freshStore()
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    store.mark('c1')
    expect(store.totalUnread).toBe(1)
    expect(document.title).toBe('(1) 텔비')
  })
})

describe('toasts', () => {
  it('numbers toasts, defaults to info and removes them after 4 s', () => {
    vi.useFakeTimers()
    const store = freshStore()
    store.toast('hello')
    store.toast('saved', 'ok')
    expect(store.toasts).toEqual([
      { id: 1, kind: 'info', message: 'hello' },
      { id: 2, kind: 'ok', message: 'saved' },
    ])
    vi.advanceTimersByTime(3999)
    expect(store.toasts).toHaveLength(2)
    vi.advanceTimersByTime(1)
    expect(store.toasts).toEqual([])
  })

  it('draws toasts with their icon and closes one on ×', async () => {
    vi.useFakeTimers()
    setActivePinia(createPinia())
    const wrapper = mount(ToastHost)
    const store = useNotificationsStore()
    store.toast('정보')
    store.toast('저장 실패: boom', 'err')
    await nextTick()
    const rows = wrapper.findAll('.toast')
    expect(rows.map((row) => row.classes())).toEqual([
      ['toast', 'info'],
      ['toast', 'err'],
    ])
    expect(rows[0].find('.toast-icon').text()).toBe('ℹ')
    expect(rows[1].find('.toast-icon').text()).toBe('⚠')
    await rows[0].find('button').trigger('click')
    expect(store.toasts.map((t) => t.message)).toEqual(['저장 실패: boom'])
    vi.advanceTimersByTime(4000)
    expect(store.toasts).toEqual([])
  })
})

describe('browser notifications', () => {
  function stubNotification(permission) {
    const created = []
    class FakeNotification {
      static permission = permission
      static requestPermission = vi.fn(async () => 'granted')
      constructor(title, options) {
        this.title = title
        this.options = options
        this.close = vi.fn()
        created.push(this)
      }
    }
    vi.stubGlobal('Notification', FakeNotification)
    return { created, FakeNotification }
  }

  it('shows nothing when permission is denied', () => {
    const { created } = stubNotification('denied')
    freshStore().notifyBrowser('t', 'b')
    expect(created).toEqual([])
  })

  it('shows a tagged notification that closes itself after 5 s when granted', () => {
    vi.useFakeTimers({ now: 1_700_000_000_123 })
    const { created } = stubNotification('granted')
    freshStore().notifyBrowser('Kim — 새 메시지', 'hello')
    expect(created).toHaveLength(1)
    expect(created[0].title).toBe('Kim — 새 메시지')
    expect(created[0].options).toEqual({
      body: 'hello',
      icon: `${window.location.origin}/favicon.ico`,
      tag: 'telvy-1700000000123',
    })
    vi.advanceTimersByTime(5000)
    expect(created[0].close).toHaveBeenCalled()
  })

  it('asks for permission only while undecided', () => {
    const { FakeNotification } = stubNotification('default')
    const store = freshStore()
    store.requestPermission()
    expect(FakeNotification.requestPermission).toHaveBeenCalledTimes(1)
    FakeNotification.permission = 'denied'
    store.requestPermission()
    expect(FakeNotification.requestPermission).toHaveBeenCalledTimes(1)
  })

  it('ignores a missing audio facility when pinging', () => {
    vi.stubGlobal('AudioContext', undefined)
    expect(() => freshStore().playPing()).not.toThrow()
  })
})
