import { describe, expect, it } from 'vitest'
import {
  dropTrailingSlashWord,
  insertMacro,
  pickerRows,
  slashToken,
} from '../../../views/inbox/slashPicker.js'

const macro = (id, shortcut, title = '') => ({ id, shortcut, title, body: `body-${id}`, isShared: false })

describe('slashToken', () => {
  it.each([
    ['/', 1, { start: 0, end: 1, query: '' }],
    ['/He', 3, { start: 0, end: 3, query: 'he' }],
    ['see /he', 7, { start: 4, end: 7, query: 'he' }],
    ['line\n/x', 7, { start: 5, end: 7, query: 'x' }],
    ['/hello', 3, { start: 0, end: 3, query: 'he' }],
    ['a/he', 4, null],
    ['http://example.com', 18, null],
    ['hello', 5, null],
    ['/he ', 4, null],
    ['ab /x', 3, null],
    ['', 0, null],
  ])('%j with the caret at %i', (text, caret, token) => {
    expect(slashToken(text, caret)).toEqual(token)
  })
})

describe('pickerRows', () => {
  const hello = macro('1', 'hello')
  const help = macro('2', 'Help', 'Get help')
  const helpNoTitleMatch = macro('3', 'Help', 'Assistance')
  const thanks = macro('4', 'thx', 'Thanks')

  it.each([
    ['no token', null, [hello, help, helpNoTitleMatch, thanks], []],
    ['shortcut match is case sensitive, title match is not', 'he', [hello, help, helpNoTitleMatch], [hello, help]],
    ['title by lower-cased query', 'thank', [thanks], [thanks]],
    ['absent title', 'zz', [{ ...hello, title: undefined }], []],
  ])('%s', (_, query, macros, rows) => {
    expect(pickerRows(macros, query === null ? null : { start: 0, end: 1, query })).toEqual(rows)
  })

  it('an empty query lists the first eight in loaded order', () => {
    const many = Array.from({ length: 12 }, (_, i) => macro(String(i), `m${i}`))
    expect(pickerRows(many, { start: 0, end: 1, query: '' })).toEqual(many.slice(0, 8))
  })
})

describe('insertMacro', () => {
  it.each([
    ['see /he', 7, 'HELLO', 'see HELLO', 9],
    ['/hello', 3, 'HI', 'HIllo', 2],
    ['a /x b', 4, 'Y', 'a Y b', 3],
    ['', 0, 'Z', 'Z', 1],
  ])('%j at %i with %j', (text, caret, body, result, newCaret) => {
    expect(insertMacro(text, caret, body)).toEqual({ text: result, caret: newCaret })
  })
})

describe('dropTrailingSlashWord', () => {
  it.each([
    ['see /he', 'see '],
    ['/he', ''],
    ['/he there', '/he there'],
    ['plain', 'plain'],
  ])('%j becomes %j', (text, result) => {
    expect(dropTrailingSlashWord(text)).toBe(result)
  })
})
