// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { blacklistAdditionBody, isBlankValue } from '../../../views/settings/blacklistForm.js'

describe('blacklist addition', () => {
  it('trims the value and the reason', () => {
    expect(blacklistAdditionBody({ kind: 'Email', value: ' a@b.example ', reason: ' spam ' })).toEqual({
      kind: 'Email',
      value: 'a@b.example',
      reason: 'spam',
    })
  })

  it('leaves out a reason of only spaces', () => {
    expect(blacklistAdditionBody({ kind: 'Ip', value: '10.0.0.1', reason: '   ' })).toEqual({ kind: 'Ip', value: '10.0.0.1' })
  })

  it('treats a value of only spaces as blank', () => {
    expect(isBlankValue({ value: '  \t' })).toBe(true)
    expect(isBlankValue({ value: ' x ' })).toBe(false)
  })
})
