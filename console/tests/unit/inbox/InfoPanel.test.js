// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { useNotificationsStore } from '../../../stores/notifications.js'
import { useConversationsStore } from '../../../views/inbox/conversations.js'
import InfoPanel from '../../../views/inbox/InfoPanel.vue'
import { safeWebUrl } from '../../../views/inbox/visitorUrl.js'

const visitorDetail = (visitor = {}, extra = {}) => ({
  visitor: {
    id: 'v1',
    displayName: '이영희',
    number: 3,
    userId: '',
    currentUrl: null,
    ip: null,
    siteId: 'default',
    userAgent: null,
    createdAt: '2026-01-01T00:00:00Z',
    lastSeenAt: '2026-01-02T00:00:00Z',
    ...visitor,
  },
  conversations: [],
  notes: [],
  ...extra,
})

let store, notifications
beforeEach(() => {
  setActivePinia(createPinia())
  store = useConversationsStore()
  notifications = useNotificationsStore()
})

const mountPanel = () => mount(InfoPanel)
const pairs = (wrapper) => wrapper.findAll('dd').map((d) => d.text())

describe('safeWebUrl', () => {
  it.each([
    ['https://shop.example/a?b=1', 'https://shop.example/a?b=1'],
    ['http://example.com', 'http://example.com/'],
    ['javascript:alert(1)', null],
    ['JavaScript:alert(1)', null],
    ['data:text/html,<b>x</b>', null],
    ['/relative/path', null],
    ['', null],
    [null, null],
  ])('%j', (value, link) => expect(safeWebUrl(value)).toBe(link))
})

describe('InfoPanel', () => {
  it('asks for a conversation while no visitor is shown', () => {
    expect(mountPanel().text()).toBe('대화를 선택하면 방문자 정보가 표시됩니다.')
  })

  it('shows an anonymous visitor with dashes for what is missing and no earlier conversations', () => {
    store.currentVisitor = visitorDetail()
    const wrapper = mountPanel()
    expect(wrapper.find('.member').text()).toBe('익명')
    expect(pairs(wrapper).slice(0, 4)).toEqual(['-', '-', 'default', '-'])
    expect(wrapper.findAll('h3').map((h) => h.text())).toEqual(['세션 정보', '이전 대화 (0)', '메모'])
    expect(wrapper.find('.none').text()).toBe('이전 대화 없음')
  })

  it('links web addresses only, and shows other addresses as text', () => {
    store.currentVisitor = visitorDetail({ userId: 'm-7', currentUrl: 'https://shop.example/cart' })
    let wrapper = mountPanel()
    expect(wrapper.find('.member').text()).toBe('회원 m-7')
    const link = wrapper.find('dd a')
    expect(link.attributes()).toMatchObject({ href: 'https://shop.example/cart', target: '_blank', rel: 'noopener noreferrer' })
    store.currentVisitor = visitorDetail({ currentUrl: 'javascript:alert(1)' })
    wrapper = mountPanel()
    expect(wrapper.find('dd a').exists()).toBe(false)
    expect(pairs(wrapper)[0]).toBe('javascript:alert(1)')
  })

  it('lists earlier conversations, opening any but the current one', async () => {
    const open = vi.spyOn(store, 'open').mockResolvedValue()
    store.currentId = 'c1'
    store.currentVisitor = visitorDetail({}, {
      conversations: [
        { id: 'c1', status: 'Active', startedAt: '2026-01-01T00:00:00Z', preview: '지금', messageCount: 2, closedAt: null },
        { id: 'c0', status: 'Active', startedAt: '2025-12-01T00:00:00Z', preview: null, messageCount: 5, closedAt: '2025-12-02T00:00:00Z' },
      ],
      notes: [
        { id: 'n1', body: 'a', authorName: '김', createdAt: '2026-01-01T00:00:00Z' },
        { id: 'n2', body: 'b', authorName: '이', createdAt: '2026-01-01T00:00:00Z' },
      ],
    })
    const wrapper = mountPanel()
    const cards = wrapper.findAll('.card')
    expect(cards.map((c) => c.find('.card-preview').text())).toEqual(['지금', '(메시지 없음)'])
    expect(cards.map((c) => c.findAll('.card-line')[1].text())).toEqual(['2개 메시지진행 중', '5개 메시지종료'])
    expect(cards[0].classes('current')).toBe(true)
    await cards[0].trigger('click')
    await cards[1].trigger('click')
    expect(open.mock.calls).toEqual([['c0']])
    expect(wrapper.findAll('h3')[2].text()).toBe('메모 (2)')
  })

  it.each([
    ['the save button', (w) => w.find('button.save').trigger('click')],
    ['Ctrl+Enter', (w) => w.find('textarea').trigger('keydown', { key: 'Enter', ctrlKey: true })],
    ['⌘+Enter', (w) => w.find('textarea').trigger('keydown', { key: 'Enter', metaKey: true })],
  ])('saves a note with %s', async (_, save) => {
    store.currentVisitor = visitorDetail()
    const addNote = vi.spyOn(store, 'addNote').mockResolvedValue()
    const wrapper = mountPanel()
    await wrapper.find('textarea').setValue('  단골 고객  ')
    await save(wrapper)
    await flushPromises()
    expect(addNote).toHaveBeenCalledWith('단골 고객')
    expect(wrapper.find('textarea').element.value).toBe('')
    expect(notifications.toasts.map((t) => [t.kind, t.message])).toEqual([['ok', '메모 저장됨']])
  })

  it('sends no blank note, and keeps the text when saving fails', async () => {
    store.currentVisitor = visitorDetail()
    const addNote = vi.spyOn(store, 'addNote')
    const wrapper = mountPanel()
    await wrapper.find('textarea').setValue(' \n ')
    await wrapper.find('button.save').trigger('click')
    expect(addNote).not.toHaveBeenCalled()
    addNote.mockRejectedValueOnce(new Error('reload failed'))
    await wrapper.find('textarea').setValue('메모')
    await wrapper.find('textarea').trigger('keydown', { key: 'Enter' })
    expect(addNote).not.toHaveBeenCalled()
    await wrapper.find('button.save').trigger('click')
    await flushPromises()
    expect(wrapper.find('textarea').element.value).toBe('메모')
    expect(notifications.toasts.map((t) => [t.kind, t.message])).toEqual([['err', '메모 저장 실패']])
  })
})
