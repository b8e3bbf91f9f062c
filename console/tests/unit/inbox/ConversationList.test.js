// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import { useNotificationsStore } from '../../../stores/notifications.js'
import { useConversationsStore } from '../../../views/inbox/conversations.js'
import ConversationList from '../../../views/inbox/ConversationList.vue'

globalThis.ResizeObserver ??= class {
  observe() {}
  disconnect() {}
}

const row = (i, extra = {}) => ({
  id: `c${i}`,
  visitorId: `abcd${i}ef-0000-4000-8000-000000000000`,
  visitorName: `이름${i}`,
  visitorNumber: i,
  status: 'Active',
  lastMessage: '안녕',
  lastMessageSender: 'Visitor',
  lastMessageAt: new Date().toISOString(),
  ...extra,
})

let store
beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
  store = useConversationsStore()
  store.isInitialLoading = false
})

const mountList = () => mount(ConversationList, { attachTo: document.body })

describe('ConversationList', () => {
  it('shows six skeleton rows and 0+ conversations while the first page loads', () => {
    store.isInitialLoading = true
    const wrapper = mountList()
    expect(wrapper.findAll('.sk-row')).toHaveLength(6)
    expect(wrapper.find('.count').text()).toBe('0+ conversations')
  })

  it.each([
    [[row(1)], true, '', '1+ conversation'],
    [[row(1)], false, '', '1 conversation'],
    [Array.from({ length: 20 }, (_, i) => row(i)), true, '이름1', '11+ conversations'],
    [[row(1), row(2)], false, '   ', '2 conversations'],
    [[], false, '', '0 conversations'],
  ])('counts %#', async (list, hasMore, search, text) => {
    store.list = list
    store.hasMore = hasMore
    const wrapper = mountList()
    await wrapper.find('#listSearch').setValue(search)
    expect(wrapper.find('.count').text()).toBe(text)
  })

  it.each([
    ['', [], '대화가 없어요', true],
    [' ', [], '검색 결과 없음', false],
    ['없는 이름', [row(1)], '검색 결과 없음', false],
    ['', [row(1)], null, true],
    ['  ', [row(1)], null, false],
  ])('search %j: empty text and footer', async (search, list, empty, footer) => {
    store.list = list
    const wrapper = mountList()
    await wrapper.find('#listSearch').setValue(search)
    expect(wrapper.find('.empty').exists() ? wrapper.find('.empty').text() : null).toBe(empty)
    expect(wrapper.find('.more').exists()).toBe(footer)
  })

  it('finds a nameless visitor by its fallback label digits or any part of its id', async () => {
    store.list = [row(12, { visitorName: null }), row(3)]
    const wrapper = mountList()
    for (const query of ['#12', 'ABCD12', 'd12ef-']) {
      await wrapper.find('#listSearch').setValue(query)
      expect(wrapper.findAll('.conv-row .name').map((n) => n.text())).toEqual(['방문자 #12 (ABCD12EF)'])
    }
  })

  it('shows the sender prefix, the no-message text, unread pills and the active row', async () => {
    store.list = [
      row(1, { lastMessageSender: 'Agent' }),
      row(2, { lastMessageSender: 'System' }),
      row(3, { lastMessage: '' }),
      row(4),
    ]
    store.currentId = 'c4'
    const notifications = useNotificationsStore()
    for (let i = 0; i < 100; i++) notifications.mark('c1')
    for (let i = 0; i < 99; i++) notifications.mark('c2')
    const wrapper = mountList()
    await nextTick()
    const rows = wrapper.findAll('.conv-row')
    expect(rows.map((r) => r.find('.preview').text())).toEqual(['나:  안녕', '봇:  안녕', '(메시지 없음)', '안녕'])
    expect(rows.map((r) => r.find('.pill').exists() && r.find('.pill').text())).toEqual(['99+', '99', false, false])
    expect(rows.map((r) => r.classes('unread'))).toEqual([true, true, false, false])
    expect(rows[3].classes('active')).toBe(true)
  })

  it('opens a clicked row and asks for more near the end of the scroll area', async () => {
    store.list = [row(1)]
    const open = vi.spyOn(store, 'open').mockResolvedValue()
    const loadMore = vi.spyOn(store, 'loadMore').mockResolvedValue()
    const wrapper = mountList()
    await wrapper.find('.conv-row').trigger('click')
    expect(open).toHaveBeenCalledWith('c1')

    const scroller = wrapper.find('.scroll').element
    const metrics = (top) => {
      Object.defineProperty(scroller, 'scrollHeight', { value: 1000, configurable: true })
      Object.defineProperty(scroller, 'clientHeight', { value: 400, configurable: true })
      scroller.scrollTop = top
    }
    metrics(479)
    await wrapper.find('.scroll').trigger('scroll')
    expect(loadMore).not.toHaveBeenCalled()
    metrics(480)
    await wrapper.find('.scroll').trigger('scroll')
    expect(loadMore).toHaveBeenCalledOnce()
  })
})
