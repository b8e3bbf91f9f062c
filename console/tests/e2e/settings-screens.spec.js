// Every settings tab of a lived-in workspace at 1280×800 and in the narrow layout; leaves screenshots
// in the test output folder for a look.
import { test, expect } from './support/fixtures.js'
import { openSettings } from './settings-helpers.js'

// Each tab with what shows that its data has loaded.
const TABS = {
  workspace: '.ws-embed',
  sites: '#site-name',
  bot: '.bot-faq',
  macros: '.macro-card',
  hours: '.hours-day',
  agents: '.agent-card',
  blacklist: '.blacklist-entry',
}

async function seed(api, workspace) {
  const as = (path, method, body) => api.request(path, { method, body, token: workspace.token })
  await as('/api/agent/sites/default', 'PUT', {
    name: '텔비 쇼핑',
    allowedOrigins: ['https://shop.example.com', 'https://m.shop.example.com'],
    widget: { primaryColor: '#e11d48', position: 'br', bubbleIcon: '🛒', greetingTitle: '무엇을 도와드릴까요?', greetingSubtitle: '평일 09:00-18:00 상담' },
    bot: {
      greetingMessage: '안녕하세요! 텔비 쇼핑 고객센터입니다.',
      afterHoursMessage: '지금은 상담 시간이 아닙니다. 남겨주시면 내일 답변드릴게요.',
      prechat: {
        enabled: true,
        intro: '빠른 상담을 위해 주문번호를 적어주세요.',
        submitLabel: '채팅 시작',
        fields: [
          { key: 'order', label: '주문번호', type: 'text', required: true },
          { key: 'topic', label: '문의 유형', type: 'select', required: false, options: ['배송', '환불', '기타'] },
        ],
      },
      faq: [
        { patterns: ['환불', '반품'], reply: '환불은 수령 후 7일 이내 가능합니다.' },
        { patterns: ['배송'], reply: '평균 2일 이내 도착합니다.' },
      ],
    },
  })
  await as('/api/agent/sites/blog', 'PUT', { name: '', allowedOrigins: [], widget: {}, bot: {} })
  await as('/api/agent/agents', 'POST', {
    email: 'lee@example.test',
    name: '이지원',
    password: 'colleague-pass-1',
    maxConcurrent: 3,
    allowedSiteIds: ['blog'],
  })
  await as('/api/agent/macros', 'POST', { shortcut: 'hello', title: '첫 인사', body: '안녕하세요, 무엇을 도와드릴까요?', isShared: true })
  await as('/api/agent/macros', 'POST', { shortcut: 'order', title: '주문번호 요청', body: '확인을 위해 주문번호를 알려주시겠어요?', isShared: false })
  await as('/api/agent/blacklist', 'POST', { kind: 'Ip', value: '203.0.113.7', reason: '반복 스팸' })
  await as('/api/agent/blacklist', 'POST', { kind: 'Email', value: 'spam@example.com' })
  await as('/api/agent/blacklist', 'POST', { kind: 'Keyword', value: '카지노', reason: '광고' })
}

test('each tab at 1280×800 and at 720 px', async ({ signedInPage: page, server, workspace, api }, testInfo) => {
  test.setTimeout(150_000)
  await seed(api, workspace)
  for (const [width, height, suffix] of [
    [1280, 800, ''],
    [720, 900, '-narrow'],
  ]) {
    await page.setViewportSize({ width, height })
    for (const [tab, loaded] of Object.entries(TABS)) {
      await openSettings(page, server, tab)
      await expect(page.locator(loaded).first()).toBeVisible()
      if (tab === 'workspace') await page.locator('.ws-embed summary').first().click()
      const nav = await page.locator('.settings-nav').boundingBox()
      if (width === 1280) expect(nav.width).toBe(280)
      else expect(nav.width).toBeGreaterThan(600)
      for (const card of await page.locator('.set-card').all()) {
        expect((await card.boundingBox()).width).toBeLessThanOrEqual(720)
      }
      await page.waitForTimeout(250)
      await page.screenshot({ path: testInfo.outputPath(`settings-${tab}${suffix}.png`) })
    }
  }
})
