// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { isMacroComplete, isMacroEditable, macroRequestBody, newMacroRow } from '../../../views/settings/macroForm.js'

describe('macro editability', () => {
  it.each([
    [{ isShared: false, isMine: true }, true],
    [{ isShared: true, isMine: false }, true],
    [{ isShared: true, isMine: true }, true],
    [{ isShared: false, isMine: false }, false],
  ])('%j is editable: %s', (flags, editable) => {
    expect(isMacroEditable(flags)).toBe(editable)
  })

  it('locks someone else’s macro as soon as its shared flag is cleared', () => {
    const row = { isShared: true, isMine: false }
    row.isShared = false
    expect(isMacroEditable(row)).toBe(false)
  })
})

describe('macro rows', () => {
  it.each([
    ['   ', 'body', false],
    ['hi', ' \n ', false],
    ['', 'body', false],
    [' hi ', 'body', true],
  ])('shortcut %j with body %j is complete: %s', (shortcut, body, complete) => {
    expect(isMacroComplete({ shortcut, body })).toBe(complete)
  })

  it('starts a new row as an unshared macro of mine, stamped now', () => {
    const now = new Date('2026-12-15T07:00:00Z')
    expect(newMacroRow(now)).toEqual({
      id: '',
      ownerAgentId: null,
      shortcut: '',
      title: '',
      body: '',
      isShared: false,
      isMine: true,
      updatedAt: '2026-12-15T07:00:00.000Z',
    })
  })

  it('sends all eight fields untrimmed', () => {
    const row = { ...newMacroRow(new Date(0)), shortcut: ' hi ', body: 'a\nb', extra: 'x' }
    expect(macroRequestBody(row)).toEqual({ ...newMacroRow(new Date(0)), shortcut: ' hi ', body: 'a\nb' })
  })
})
