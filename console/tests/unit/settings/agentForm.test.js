// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  addAllowedSite,
  addableSiteIds,
  agentRequestBody,
  agentRow,
  newAgentRow,
  removeAllowedSite,
} from '../../../views/settings/agentForm.js'

const loaded = { id: 'a1', email: 'kim@example.com', name: 'Kim', maxConcurrent: 3, allowedSiteIds: ['shop'], createdAt: '2026-01-01T00:00:00Z' }

describe('agent request body', () => {
  it('leaves the password out while the field was never typed into', () => {
    expect(agentRequestBody(agentRow(loaded))).toEqual({
      email: 'kim@example.com',
      name: 'Kim',
      maxConcurrent: 3,
      allowedSiteIds: ['shop'],
    })
  })

  it('sends a typed password, and the empty string when it was emptied again', () => {
    const row = agentRow(loaded)
    row.password = 'secret'
    expect(agentRequestBody(row).password).toBe('secret')
    row.password = ''
    expect(agentRequestBody(row)).toHaveProperty('password', '')
  })

  it('never resends a password that a list happened to carry', () => {
    expect(agentRequestBody(agentRow({ ...loaded, password: 'hash' }))).not.toHaveProperty('password')
  })

  it('sends the fields as they stand: untrimmed, an emptied concurrency as empty text', () => {
    const row = newAgentRow()
    Object.assign(row, { email: ' a@b ', name: ' ', password: '   ', maxConcurrent: '' })
    expect(agentRequestBody(row)).toEqual({ email: ' a@b ', name: ' ', password: '   ', maxConcurrent: '', allowedSiteIds: [] })
  })

  it('starts a new row empty with five chats and every site', () => {
    expect(newAgentRow()).toEqual({ id: '', email: '', name: '', password: '', maxConcurrent: 5, allowedSiteIds: [] })
  })
})

describe('site limits', () => {
  const sites = [{ id: 'default' }, { id: 'shop' }, { id: 'blog' }]

  it('offers only the sites the row lacks, in site-list order', () => {
    const row = agentRow({ ...loaded, allowedSiteIds: ['blog'] })
    expect(addableSiteIds(sites, row)).toEqual(['default', 'shop'])
    addAllowedSite(row, 'default')
    addAllowedSite(row, 'shop')
    expect(addableSiteIds(sites, row)).toEqual([])
  })

  it('ignores an empty choice and a site already assigned', () => {
    const row = agentRow(loaded)
    addAllowedSite(row, '')
    addAllowedSite(row, 'shop')
    expect(row.allowedSiteIds).toEqual(['shop'])
  })

  it('removing the last chip leaves every site allowed', () => {
    const row = agentRow(loaded)
    removeAllowedSite(row, 'shop')
    expect(row.allowedSiteIds).toEqual([])
    expect(loaded.allowedSiteIds).toEqual(['shop'])
  })
})
