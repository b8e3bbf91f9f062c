import { describe, expect, it } from 'vitest'
import { installDesktopGuards } from '../../../desktop-guards.js'

function press(target, key, modifiers = {}) {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers })
  target.dispatchEvent(event)
  return event.defaultPrevented
}

function page(inHost) {
  const root = document.createElement('div')
  root.innerHTML = '<p>text</p><input><textarea></textarea><div contenteditable="true"></div>'
  document.body.replaceChildren(root)
  // jsdom does not compute isContentEditable.
  Object.defineProperty(root.querySelector('[contenteditable]'), 'isContentEditable', { value: true })
  installDesktopGuards(root, inHost)
  return root
}

describe('desktop guards', () => {
  const ctrl = { ctrlKey: true }
  it.each([
    ['F12', {}, true],
    ['F5', {}, true],
    ['F5', { altKey: true }, true],
    ['I', { ctrlKey: true, shiftKey: true }, true],
    ['J', { metaKey: true, shiftKey: true }, true],
    ['C', { ctrlKey: true, shiftKey: true }, true],
    ['r', ctrl, true],
    ['R', { ctrlKey: true, shiftKey: true }, true],
    ['u', ctrl, true],
    ['p', { metaKey: true }, true],
    ['f', ctrl, true],
    ['c', ctrl, false],
    ['v', ctrl, false],
    ['a', ctrl, false],
    ['i', ctrl, false],
    ['r', {}, false],
    ['Enter', {}, false],
  ])('on the page, %s with %o is blocked: %s', (key, modifiers, blocked) => {
    expect(press(page(true).querySelector('p'), key, modifiers)).toBe(blocked)
  })

  it.each(['input', 'textarea', '[contenteditable]'])('keeps Ctrl+F in %s but still blocks reload', (selector) => {
    const field = page(true).querySelector(selector)
    expect(press(field, 'f', { ctrlKey: true })).toBe(false)
    expect(press(field, 'r', { ctrlKey: true })).toBe(true)
  })

  it('blocks the context menu inside the host only', () => {
    const event = () => new MouseEvent('contextmenu', { bubbles: true, cancelable: true })
    const inHost = event()
    page(true).querySelector('input').dispatchEvent(inHost)
    expect(inHost.defaultPrevented).toBe(true)
    const inBrowser = event()
    page(false).querySelector('input').dispatchEvent(inBrowser)
    expect(inBrowser.defaultPrevented).toBe(false)
    expect(press(page(false).querySelector('p'), 'F5')).toBe(false)
  })
})
