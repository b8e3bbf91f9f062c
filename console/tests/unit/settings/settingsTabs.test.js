// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { SETTINGS_TABS, selectedTab } from '../../../views/settings/settingsTabs.js'
import { embedSnippet } from '../../../views/settings/embedSnippet.js'

describe('selectedTab', () => {
  it('selects each known tab by its id', () => {
    for (const tab of SETTINGS_TABS) expect(selectedTab(tab.id)).toBe(tab)
  })

  it.each([undefined, '', 'nope', 'Sites', ['sites']])('falls back to the workspace tab for %j', (param) => {
    expect(selectedTab(param).id).toBe('workspace')
  })

  it('lists the seven tabs in navigation order', () => {
    expect(SETTINGS_TABS.map((tab) => tab.id)).toEqual(['workspace', 'sites', 'bot', 'macros', 'hours', 'agents', 'blacklist'])
  })
})

describe('embedSnippet', () => {
  it('names the server origin, the license key and async in one line', () => {
    expect(embedSnippet('https://chat.example.com', 'lk_123')).toBe(
      '<script src="https://chat.example.com/widget.js" data-license="lk_123" async></script>',
    )
  })
})
