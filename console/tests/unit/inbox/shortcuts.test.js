// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { mount } from '@vue/test-utils'
import { bindShortcuts } from '../../../views/inbox/shortcuts.js'
import { stepTarget } from '../../../views/inbox/conversationStep.js'

function mountWith(entries) {
  return mount(
    defineComponent({
      setup() {
        bindShortcuts(entries)
        return () => h('div', [h('input', { id: 'field' }), h('textarea'), h('div', { id: 'edit', contenteditable: 'true' })])
      },
    }),
    { attachTo: document.body },
  )
}

function press(key, init = {}, target = document.body) {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init })
  target.dispatchEvent(event)
  return event
}

describe('bindShortcuts', () => {
  let wrapper
  afterEach(() => wrapper?.unmount())

  const entries = () => {
    const calls = []
    const list = [
      { key: 'k', mod: true, handler: (e) => calls.push(['search', e.key]) },
      { key: 'j', handler: () => calls.push(['next']) },
      { key: 'k', handler: () => calls.push(['prev']) },
      { key: 'Escape', inTyping: true, handler: () => calls.push(['esc']) },
      { key: 'j', handler: () => calls.push(['next again']) },
    ]
    return { calls, list }
  }

  it.each([
    ['k', { ctrlKey: true }, [['search', 'k']]],
    ['K', { metaKey: true }, [['search', 'K']]],
    ['K', { ctrlKey: true, shiftKey: true }, []],
    ['j', {}, [['next'], ['next again']]],
    ['J', { shiftKey: true }, []],
    ['j', { ctrlKey: true }, []],
    ['k', { altKey: true }, [['prev']]],
  ])('%s with %j', (key, init, expected) => {
    const { calls, list } = entries()
    wrapper = mountWith(list)
    press(key, init)
    expect(calls).toEqual(expected)
  })

  it('ignores typing targets unless the entry allows them', () => {
    const { calls, list } = entries()
    wrapper = mountWith(list)
    for (const selector of ['#field', 'textarea']) {
      press('j', {}, document.querySelector(selector))
      press('k', { ctrlKey: true }, document.querySelector(selector))
    }
    const editable = document.querySelector('#edit')
    Object.defineProperty(editable, 'isContentEditable', { value: true })
    press('j', {}, editable)
    press('Escape', {}, document.querySelector('#field'))
    expect(calls).toEqual([['esc']])
  })

  it('removes its listener on unmount', () => {
    const handler = vi.fn()
    wrapper = mountWith([{ key: 'j', handler }])
    wrapper.unmount()
    wrapper = null
    press('j')
    expect(handler).not.toHaveBeenCalled()
  })
})

describe('stepTarget', () => {
  const list = [{ id: 'a' }, { id: 'b' }, { id: 'c' }]
  it.each([
    [[], null, 1, null],
    [list, null, 1, 'a'],
    [list, null, -1, 'a'],
    [list, 'gone', 1, 'a'],
    [list, 'a', 1, 'b'],
    [list, 'b', -1, 'a'],
    [list, 'a', -1, 'a'],
    [list, 'c', 1, 'c'],
  ])('%j from %s by %i', (rows, current, step, target) => {
    expect(stepTarget(rows, current, step)).toBe(target)
  })
})
