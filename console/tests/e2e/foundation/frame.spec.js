import { test, expect } from '../support/fixtures.js'
import { uniqueEmail } from '../support/api.js'

test('logout asks first, then signs out and reloads on the sign-in page', async ({ signedInPage: page, server, workspace }) => {
  await page.evaluate((id) => {
    localStorage.setItem(`tv:unread:${id}`, '{"c1":1}')
    localStorage.setItem('tv:unread:someone-else', '{"c9":2}')
  }, workspace.agentId)
  await page.goto(server.consoleUrl + 'settings/workspace')
  const dialog = page.getByRole('dialog')

  await page.getByRole('button', { name: '로그아웃' }).click()
  await expect(dialog).toBeVisible()
  await expect(dialog.getByRole('button', { name: '로그아웃' })).toBeFocused()
  await dialog.getByText('현재 계정에서 로그아웃할까요?').click()
  await expect(dialog).toBeVisible()
  await dialog.getByRole('button', { name: '취소' }).click()
  await expect(dialog).toBeHidden()

  await page.getByRole('button', { name: '로그아웃' }).click()
  await expect(dialog).toBeVisible()
  await page.mouse.click(5, 5)
  await expect(dialog).toBeHidden()

  await page.getByRole('button', { name: '로그아웃' }).click()
  await dialog.getByRole('button', { name: '로그아웃' }).click()
  await expect(page).toHaveURL(server.consoleUrl + 'login')
  await expect(page.getByRole('heading', { name: '로그인' })).toBeVisible()
  const stored = await page.evaluate(() => ({ ...localStorage }))
  expect(stored).toEqual({ 'tv:unread:someone-else': '{"c9":2}' })
})

test('a revoked token sends the console back to sign-in', async ({ page, server, sharedWorkspace: workspace, api }) => {
  const colleague = { email: uniqueEmail('park'), name: '박상담', password: 'password-456' }
  await api.request('/api/agent/agents', {
    method: 'POST',
    token: workspace.token,
    body: { ...colleague, maxConcurrent: 5, allowedSiteIds: [] },
  })
  const session = await api.request('/api/auth/login', {
    method: 'POST',
    body: { email: colleague.email, password: colleague.password },
  })
  await api.request(`/api/agent/agents/${encodeURIComponent(session.agentId)}`, {
    method: 'DELETE',
    token: workspace.token,
  })

  await api.signInPage(page, { token: session.token, agentId: session.agentId, name: colleague.name })
  await page.goto(server.consoleUrl + 'inbox')
  await expect(page).toHaveURL(server.consoleUrl + 'login')
  await expect(page.getByRole('heading', { name: '로그인' })).toBeVisible()
  expect(await page.evaluate(() => localStorage.getItem('tv:agentToken'))).toBeNull()
})

test.describe('unread total', () => {
  for (const [map, title, badge] of [
    [{}, '텔비', null],
    [{ a: 3, b: 1 }, '(4) 텔비', '4'],
    [{ a: 9 }, '(9) 텔비', '9'],
    [{ a: 7, b: 5 }, '(12) 텔비', '9+'],
  ]) {
    test(`${JSON.stringify(map)} gives the title ${title}`, async ({ page, server, api, sharedWorkspace: workspace }) => {
      await api.signInPage(page, workspace)
      await page.evaluate(([id, text]) => localStorage.setItem(`tv:unread:${id}`, text), [workspace.agentId, JSON.stringify(map)])
      await page.goto(server.consoleUrl + 'settings/workspace')
      await expect(page).toHaveTitle(title)
      const badgeLocator = page.getByRole('button', { name: '대화함' }).locator('.nav-badge')
      if (badge === null) await expect(badgeLocator).toHaveCount(0)
      else await expect(badgeLocator).toHaveText(badge)
    })
  }

  test('follows a visitor message that arrives while the inbox is open', async ({ signedInPage: page, server, workspace, api }) => {
    const negotiated = page.waitForResponse((response) => response.url().includes('/hubs/chat/negotiate'))
    await page.goto(server.consoleUrl + 'inbox')
    await expect(page).toHaveTitle('텔비')
    await negotiated
    // The transport connects right after negotiation.
    await page.waitForTimeout(1000)
    const visitor = await api.createVisitor(workspace.licenseKey, { name: 'Jane' })
    await visitor.send('안녕하세요')
    await expect(page).toHaveTitle('(1) 텔비', { timeout: 20_000 })
    await expect(page.getByRole('button', { name: '대화함' }).locator('.nav-badge')).toHaveText('1')
    await visitor.send('여보세요?')
    await expect(page).toHaveTitle('(2) 텔비', { timeout: 20_000 })
    await expect(page.getByRole('button', { name: '대화함' }).locator('.nav-badge')).toHaveText('2')
  })
})

test('the bar narrows to 64px at 900px and keeps its buttons', async ({ page, server, api, sharedWorkspace }) => {
  await api.signInPage(page, sharedWorkspace)
  await page.goto(server.consoleUrl + 'settings/workspace')
  const bar = page.locator('nav.sidebar')
  expect((await bar.boundingBox()).width).toBe(76)
  await page.setViewportSize({ width: 900, height: 700 })
  await expect.poll(async () => (await bar.boundingBox()).width).toBe(64)
  expect((await page.getByRole('button', { name: '설정' }).boundingBox()).width).toBe(48)
  expect((await page.getByRole('img', { name: 'Telvy' }).boundingBox()).width).toBe(52)
})
