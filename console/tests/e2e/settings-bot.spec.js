import { test, expect } from './support/fixtures.js'
import { expectToast, openSettings } from './settings-helpers.js'

test.describe('bot tab', () => {
  // The machine is shared; a journey through the real server takes a while.
  test.describe.configure({ timeout: 60_000 })

  test('saves greeting, pre-chat form and FAQ by the trimming rules, and the server answers with it', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    await api.request('/api/agent/sites/default', {
      method: 'PUT',
      body: { widget: { primaryColor: '#123456', futureMember: 1 }, bot: { greetingMessage: '예전 인사', unknown: true } },
      token: workspace.token,
    })
    await openSettings(page, server, 'bot')
    await expect(page.locator('#bot-greeting')).toHaveValue('예전 인사')
    await expect(page.getByLabel('활성화')).not.toBeChecked()

    await page.locator('#bot-greeting').fill('안녕하세요! 무엇을 도와드릴까요?')
    await page.locator('#bot-after-hours').fill('지금은 상담 시간이 아닙니다.')
    await page.getByLabel('활성화').check()
    await page.locator('#bot-intro').fill('아이디를 적어주세요.')
    await page.locator('#bot-submit').fill('채팅 시작')

    await page.getByRole('button', { name: '+ 필드 추가' }).click()
    await page.getByRole('button', { name: '+ 필드 추가' }).click()
    const fields = page.locator('.bot-entry').filter({ has: page.getByLabel('key') })
    await fields.nth(0).getByLabel('key').fill(' city ')
    await fields.nth(0).getByLabel('라벨').fill(' 지역 ')
    await fields.nth(0).getByLabel('type').selectOption('select')
    await fields.nth(0).getByLabel('옵션').pressSequentially(' 서울, ,부산,')
    await expect(fields.nth(0).getByLabel('옵션')).toHaveValue(' 서울, ,부산,')
    await fields.nth(0).getByLabel('필수').check()
    await fields.nth(1).getByLabel('key').fill('memo')
    await fields.nth(1).getByLabel('type').selectOption('select')
    await fields.nth(1).getByLabel('옵션').fill('a,b')
    await fields.nth(1).getByLabel('type').selectOption('text')

    await page.getByRole('button', { name: '+ FAQ 추가' }).click()
    await page.getByRole('button', { name: '+ FAQ 추가' }).click()
    await page.getByRole('button', { name: '+ FAQ 추가' }).click()
    const faq = page.locator('.bot-faq')
    await faq.nth(0).getByLabel('키워드').fill(' 환불 , ,반품 ')
    await faq.nth(0).getByLabel('답변').fill('환불은 7일 이내 가능합니다.')
    await faq.nth(1).getByLabel('키워드').fill(' , ')
    await faq.nth(1).getByLabel('답변').fill('키워드 없는 답변')
    await faq.nth(2).getByRole('button', { name: 'FAQ 삭제' }).click()
    await expect(faq).toHaveCount(2)

    await page.locator('.set-toolbar').getByRole('button', { name: '저장' }).click()
    await expectToast(page, '챗봇 설정 저장됨', 'ok')

    const [site] = await api.request('/api/agent/sites', { token: workspace.token })
    expect(site.widget).toEqual({ primaryColor: '#123456', futureMember: 1 })
    expect(site.bot).toEqual({
      greetingMessage: '안녕하세요! 무엇을 도와드릴까요?',
      afterHoursMessage: '지금은 상담 시간이 아닙니다.',
      prechat: {
        enabled: true,
        intro: '아이디를 적어주세요.',
        submitLabel: '채팅 시작',
        fields: [
          { key: 'city', label: '지역', type: 'select', required: true, options: ['서울', '부산'] },
          { key: 'memo', label: '', type: 'text', required: false },
        ],
      },
      faq: [
        { patterns: ['환불', '반품'], reply: '환불은 7일 이내 가능합니다.' },
        { patterns: [], reply: '키워드 없는 답변' },
      ],
    })
    await expect(page.locator('.bot-faq').nth(0).getByLabel('키워드')).toHaveValue('환불,반품')

    // The server acts on the saved FAQ: a visitor asking about a refund gets the answer.
    const visitor = await api.createVisitor(workspace.licenseKey, { name: '방문자' })
    await visitor.send('환불 하고 싶어요')
    await expect
      .poll(async () => (await visitor.messages()).messages.map((message) => message.body))
      .toContain('환불은 7일 이내 가능합니다.')
  })

  test('a refused save keeps the form; switching the site refills it', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    await api.request('/api/agent/sites/blog', {
      method: 'PUT',
      body: { name: 'Blog', bot: { greetingMessage: '블로그 인사' } },
      token: workspace.token,
    })
    await openSettings(page, server, 'bot')
    await page.getByRole('button', { name: '+ FAQ 추가' }).click()
    await page.locator('.bot-faq').getByLabel('답변').fill('가'.repeat(4001))
    await page.locator('.set-toolbar').getByRole('button', { name: '저장' }).click()
    await expectToast(page, "저장 실패: 'reply' 값이 너무 깁니다", 'err')
    await expect(page.locator('.bot-faq')).toHaveCount(1)

    await page.locator('#bot-site').selectOption({ label: 'Blog' })
    await expect(page.locator('#bot-greeting')).toHaveValue('블로그 인사')
    await expect(page.locator('.bot-faq')).toHaveCount(0)
  })
})
