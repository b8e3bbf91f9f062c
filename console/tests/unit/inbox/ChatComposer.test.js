// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import { useConversationsStore } from '../../../views/inbox/conversations.js'
import ChatComposer from '../../../views/inbox/ChatComposer.vue'

const macros = [
  { id: '1', shortcut: 'hello', title: '인사', body: 'Hello there', isShared: true },
  { id: '2', shortcut: 'Help', title: 'Get help', body: 'Help body', isShared: false },
  { id: '3', shortcut: 'bye', title: '작별', body: 'Bye', isShared: false },
]

// jsdom lays nothing out and has no scrollIntoView; the picker keeps its selected row in view with it.
Element.prototype.scrollIntoView ??= () => {}

let store, wrapper, field
beforeEach(() => {
  setActivePinia(createPinia())
  store = useConversationsStore()
  store.currentId = 'c1'
  vi.spyOn(store, 'send').mockResolvedValue()
  vi.spyOn(store, 'reportTyping').mockImplementation(() => {})
  wrapper = mount(ChatComposer, { props: { macros }, attachTo: document.body })
  field = wrapper.find('textarea')
})

// Types text with the caret at its end (or at `caret`), as the field reports an input.
async function type(text, caret = text.length) {
  field.element.value = text
  field.element.setSelectionRange(caret, caret)
  await field.trigger('input')
}
const key = (k, init = {}) => field.trigger('keydown', { key: k, ...init })
const pickerTexts = () => wrapper.findAll('.picker-row .shortcut').map((r) => r.text())

describe('ChatComposer', () => {
  it('sends the trimmed text on Enter, never blank text, and reports typing on input', async () => {
    await type('  \n ')
    expect(wrapper.find('button.send').attributes('disabled')).toBeDefined()
    await key('Enter')
    expect(store.send).not.toHaveBeenCalled()
    await type('  hi  ')
    expect(wrapper.find('button.send').attributes('disabled')).toBeUndefined()
    await key('Enter', { shiftKey: true })
    expect(store.send).not.toHaveBeenCalled()
    await key('Enter', { isComposing: true })
    expect(store.send).not.toHaveBeenCalled()
    await key('Enter')
    expect(store.send).toHaveBeenCalledExactlyOnceWith('hi')
    expect(field.element.value).toBe('')
    expect(store.reportTyping).toHaveBeenCalledTimes(2)
  })

  it('lists matching macros and moves the selection around', async () => {
    await type('see /he')
    expect(pickerTexts()).toEqual(['/hello', '/Help'])
    await type('a/he')
    expect(pickerTexts()).toEqual([])
    await type('/')
    expect(pickerTexts()).toEqual(['/hello', '/Help', '/bye'])
    await key('ArrowUp')
    expect(wrapper.find('.picker-row.selected .shortcut').text()).toBe('/bye')
    await key('ArrowDown')
    expect(wrapper.find('.picker-row.selected .shortcut').text()).toBe('/hello')
  })

  it('inserts with Enter or Tab in place of the word, keeping the rest of it, and does not send', async () => {
    await type('/hello', 3)
    await key('Tab')
    await nextTick()
    expect(field.element.value).toBe('Hello therello')
    expect(field.element.selectionStart).toBe('Hello there'.length)
    expect(document.activeElement).toBe(field.element)
    await type('see /by')
    await key('Enter')
    await nextTick()
    expect(field.element.value).toBe('see Bye')
    expect(pickerTexts()).toEqual([])
    expect(store.send).not.toHaveBeenCalled()
  })

  it('Escape drops a trailing slash word only', async () => {
    await type('see /he')
    await key('Escape')
    expect(field.element.value).toBe('see ')
    expect(pickerTexts()).toEqual([])
  })

  it('clears the text when another conversation opens', async () => {
    await type('draft')
    store.currentId = 'c2'
    await nextTick()
    await nextTick()
    expect(field.element.value).toBe('')
  })
})
