import { test, expect } from './support/fixtures.js'
import { answerNextDialog, expectToast, openSettings, reopenTab } from './settings-helpers.js'

async function cardByEmail(page, email) {
  const cards = page.locator('.agent-card')
  const count = await cards.count()
  for (let i = 0; i < count; i++) {
    if ((await cards.nth(i).getByPlaceholder('email').inputValue()) === email) return cards.nth(i)
  }
  throw new Error(`no agent card for ${email}`)
}

test.describe('agents tab', () => {
  // The machine is shared; a journey through the real server takes a while.
  test.describe.configure({ timeout: 60_000 })

  test('creates an agent with a password and site limits, who can then sign in', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    await api.request('/api/agent/sites/shop', { method: 'PUT', body: { name: 'Shop' }, token: workspace.token })
    await openSettings(page, server, 'agents')
    await expect(page.locator('.agent-card')).toHaveCount(1)

    await page.getByRole('button', { name: '+ 새 상담원' }).click()
    const row = page.locator('.agent-card').first()
    await expect(row.getByPlaceholder('비밀번호')).toBeVisible()
    await expect(row.getByRole('button', { name: '삭제' })).toHaveCount(0)
    await expect(row.getByLabel('동시 응대 수')).toHaveValue('5')
    await expect(row.locator('.agent-admin')).toHaveText('모든 사이트 (admin)')

    await row.getByPlaceholder('email').fill('new.agent@example.test')
    await row.getByPlaceholder('이름').fill('박신입')
    await row.getByRole('button', { name: '저장' }).click()
    await expectToast(page, '새 상담원은 비밀번호 필수', 'err')

    const siteChoice = row.getByLabel('허용 사이트 추가')
    await siteChoice.selectOption('shop')
    await expect(row.locator('.agent-chip')).toHaveText(['shop ×'])
    await expect(row.locator('.agent-admin')).toHaveCount(0)
    await expect(siteChoice).toHaveValue('')
    await expect(siteChoice.locator('option')).toHaveText(['+ 추가', 'default'])
    await siteChoice.selectOption('default')
    await expect(siteChoice).toHaveCount(0)
    await row.locator('.agent-chip', { hasText: 'default' }).click()
    await expect(row.locator('.agent-chip')).toHaveText(['shop ×'])

    await row.getByLabel('동시 응대 수').fill('3')
    await row.getByPlaceholder('비밀번호').fill('새비밀번호123')
    await row.getByRole('button', { name: '저장' }).click()
    await expectToast(page, '상담원 저장됨', 'ok')
    await expect(page.locator('.agent-card')).toHaveCount(2)

    const saved = await cardByEmail(page, 'new.agent@example.test')
    await expect(saved.getByPlaceholder('새 비번 (선택)')).toHaveValue('')
    await expect(saved.locator('.agent-chip')).toHaveText(['shop ×'])
    await expect(saved.getByLabel('동시 응대 수')).toHaveValue('3')
    const login = await api.request('/api/auth/login', {
      method: 'POST',
      body: { email: 'new.agent@example.test', password: '새비밀번호123' },
    })
    expect(login.token).toBeTruthy()
  })

  test('saving an agent without touching the password sends none; a taken e-mail is refused', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    const [me] = await api.request('/api/agent/agents', { token: workspace.token })
    await openSettings(page, server, 'agents')
    await expect(page.locator('.agent-card')).toHaveCount(1)
    const bodies = []
    page.on('request', (request) => {
      if (request.method() === 'PUT' && request.url().includes('/api/agent/agents/')) bodies.push(request.postDataJSON())
    })
    const row = page.locator('.agent-card').first()
    await row.getByPlaceholder('이름').fill('김팀장')
    await row.getByRole('button', { name: '저장' }).click()
    await expectToast(page, '상담원 저장됨', 'ok')
    expect(bodies).toEqual([
      { email: workspace.email, name: '김팀장', maxConcurrent: me.maxConcurrent, allowedSiteIds: [] },
    ])

    await page.getByRole('button', { name: '+ 새 상담원' }).click()
    const fresh = page.locator('.agent-card').first()
    await fresh.getByPlaceholder('email').fill(workspace.email)
    await fresh.getByPlaceholder('비밀번호').fill('another-pass-1')
    await fresh.getByRole('button', { name: '저장' }).click()
    await expectToast(page, '저장 실패: 이미 등록된 이메일입니다', 'err')
    await expect(fresh.getByPlaceholder('email')).toHaveValue(workspace.email)
  })

  test('removes an agent after confirmation; unsaved edits go with the tab', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    await api.request('/api/agent/agents', {
      method: 'POST',
      body: { email: 'leaving@example.test', name: '퇴사자', password: 'leaving-pass-1', maxConcurrent: 2, allowedSiteIds: [] },
      token: workspace.token,
    })
    await openSettings(page, server, 'agents')
    await expect(page.locator('.agent-card')).toHaveCount(2)
    const leaving = await cardByEmail(page, 'leaving@example.test')
    await leaving.getByPlaceholder('이름').fill('저장 안 한 이름')
    await reopenTab(page, '상담원')
    await expect(page.locator('.agent-card')).toHaveCount(2)
    const reopened = await cardByEmail(page, 'leaving@example.test')
    await expect(reopened.getByPlaceholder('이름')).toHaveValue('퇴사자')

    const cancelled = answerNextDialog(page, { accept: false })
    await reopened.getByRole('button', { name: '삭제' }).click()
    expect(await cancelled).toBe('삭제할까요?')
    await expect(page.locator('.agent-card')).toHaveCount(2)

    const confirmed = answerNextDialog(page)
    await reopened.getByRole('button', { name: '삭제' }).click()
    await confirmed
    await expectToast(page, '삭제됨', 'ok')
    await expect(page.locator('.agent-card')).toHaveCount(1)
    const agents = await api.request('/api/agent/agents', { token: workspace.token })
    expect(agents.map((agent) => agent.email)).toEqual([workspace.email])
  })
})
