// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  isLogoTooLarge,
  newSiteBody,
  originsToText,
  siteLabel,
  siteSaveBody,
  siteWorkingCopy,
  textToOrigins,
} from '../../../views/settings/siteForm.js'

describe('origins text', () => {
  it.each([
    ['', []],
    ['https://a.example', ['https://a.example']],
    ['  https://a.example  \n\n\thttp://b.example:8080\n   \n', ['https://a.example', 'http://b.example:8080']],
    ['https://a.example\r\nhttps://b.example', ['https://a.example', 'https://b.example']],
    ['not an origin', ['not an origin']],
  ])('%j gives %j', (text, origins) => {
    expect(textToOrigins(text)).toEqual(origins)
  })

  it('joins the origins with line breaks, an absent list as empty text', () => {
    expect(originsToText(['https://a.example', 'https://b.example'])).toBe('https://a.example\nhttps://b.example')
    expect(originsToText(undefined)).toBe('')
  })
})

describe('site working copy', () => {
  const stored = {
    id: 'shop',
    name: 'Shop',
    licenseKey: 'lk',
    allowedOrigins: ['https://shop.example'],
    widget: { primaryColor: '#112233', futureMember: { nested: [1, 2] } },
    bot: { greetingMessage: 'hi', prechat: { fields: [{ key: 'k' }] } },
  }

  it('edits never reach the stored record', () => {
    const copy = siteWorkingCopy(stored)
    copy.widget.futureMember.nested.push(3)
    copy.bot.prechat.fields[0].key = 'changed'
    copy.allowedOrigins.push('x')
    expect(stored.widget.futureMember.nested).toEqual([1, 2])
    expect(stored.bot.prechat.fields[0].key).toBe('k')
    expect(stored.allowedOrigins).toEqual(['https://shop.example'])
  })

  it('fills absent members with empty ones', () => {
    expect(siteWorkingCopy({ id: 'x', name: '' })).toMatchObject({ allowedOrigins: [], widget: {}, bot: {} })
  })

  it('saves unknown widget members and the whole bot unchanged', () => {
    const copy = siteWorkingCopy(stored)
    copy.name = 'New name'
    copy.widget.position = 'tl'
    expect(siteSaveBody(copy, ' https://a.example \n\n')).toEqual({
      name: 'New name',
      allowedOrigins: ['https://a.example'],
      widget: { primaryColor: '#112233', futureMember: { nested: [1, 2] }, position: 'tl' },
      bot: stored.bot,
    })
  })

  it('creates a new site named after its id with nothing else set', () => {
    expect(newSiteBody('new-site')).toEqual({ name: 'new-site', allowedOrigins: [], widget: {}, bot: {} })
  })

  it('shows a site by name, or by id when the name is empty', () => {
    expect(siteLabel({ id: 'a', name: 'Alpha' })).toBe('Alpha')
    expect(siteLabel({ id: 'a', name: '' })).toBe('a')
  })
})

describe('logo size limit', () => {
  it('accepts 512 KB and refuses one byte more', () => {
    expect(isLogoTooLarge(524288)).toBe(false)
    expect(isLogoTooLarge(524289)).toBe(true)
  })
})
