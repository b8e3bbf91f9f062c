import { test, expect } from '../support/fixtures.js'

test.describe('signed out', () => {
  for (const path of ['', 'inbox', 'settings', 'settings/agents']) {
    test(`/console/${path} ends on the sign-in page`, async ({ page, server }) => {
      await page.goto(server.consoleUrl + path)
      await expect(page).toHaveURL(server.consoleUrl + 'login')
      await expect(page.getByRole('heading', { name: '로그인' })).toBeVisible()
      await expect(page).toHaveTitle('텔비')
    })
  }

  test('loads nothing from outside the serving origin', async ({ page, server }) => {
    const foreign = []
    page.on('request', (request) => {
      if (!request.url().startsWith(server.url)) foreign.push(request.url())
    })
    await page.goto(server.consoleUrl + 'login')
    await expect(page.getByRole('heading', { name: '로그인' })).toBeVisible()
    await page.evaluate(() => document.fonts.ready)
    expect(await page.evaluate(() => document.fonts.check('700 22px "Pretendard Variable"', '로그인'))).toBe(true)
    expect(foreign).toEqual([])
  })
})

test.describe('signed in', () => {
  test.beforeEach(async ({ page, api, sharedWorkspace }) => {
    await api.signInPage(page, sharedWorkspace)
  })

  for (const [path, expected] of [
    ['', 'inbox'],
    ['login', 'inbox'],
    ['inbox', 'inbox'],
  ]) {
    test(`/console/${path} ends on /console/${expected}`, async ({ page, server }) => {
      await page.goto(server.consoleUrl + path)
      await expect(page).toHaveURL(server.consoleUrl + expected)
      await expect(page.getByRole('button', { name: '대화함' })).toHaveClass(/active/)
      await expect(page.getByRole('heading', { name: '로그인' })).toHaveCount(0)
    })
  }

  test('a deep link loads the console under /console/ and marks the settings button', async ({ page, server }) => {
    await page.goto(server.consoleUrl + 'settings/agents')
    await expect(page.getByRole('button', { name: '설정' })).toHaveClass(/active/)
    await expect(page.getByRole('button', { name: '대화함' })).not.toHaveClass(/active/)
    await expect(page).toHaveURL(/\/console\/settings/)
  })

  test('the frame buttons navigate between the pages', async ({ page, server }) => {
    await page.goto(server.consoleUrl + 'inbox')
    await page.getByRole('button', { name: '설정' }).click()
    await expect(page).toHaveURL(/\/console\/settings\/workspace$/)
    await page.getByRole('button', { name: '대화함' }).click()
    await expect(page).toHaveURL(server.consoleUrl + 'inbox')
  })
})
