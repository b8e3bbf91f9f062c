import { test, expect } from './support/fixtures.js'
import { expectToast, openSettings, reopenTab } from './settings-helpers.js'

const DAYS = ['일요일', '월요일', '화요일', '수요일', '목요일', '금요일', '토요일']

test.describe('business hours tab', () => {
  // The machine is shared; a journey through the real server takes a while.
  test.describe.configure({ timeout: 60_000 })

  test('fills a partial schedule to seven days, saves all seven and shows them after reopening', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    await api.request('/api/agent/settings/hours', {
      method: 'PUT',
      body: {
        timeZone: 'Asia/Seoul',
        enabled: false,
        offlineGreeting: '',
        schedule: [{ day: 2, open: '10:00', close: '16:00', enabled: true }],
      },
      token: workspace.token,
    })
    await openSettings(page, server, 'hours')
    const rows = page.locator('.hours-day')
    await expect(rows).toHaveCount(7)
    await expect(rows.locator('.set-check')).toHaveText(DAYS)
    await expect(rows.nth(2).getByRole('checkbox')).toBeChecked()
    await expect(page.getByLabel('화요일 시작')).toHaveValue('10:00')
    await expect(rows.nth(0).getByRole('checkbox')).not.toBeChecked()
    await expect(page.getByLabel('일요일 시작')).toHaveValue('09:00')
    await expect(page.getByLabel('일요일 종료')).toHaveValue('18:00')

    await page.getByLabel('영업시간 적용').check()
    await rows.nth(6).getByRole('checkbox').check()
    await page.getByLabel('토요일 시작').fill('11:30')
    await page.getByLabel('토요일 종료').fill('08:00')
    await page.locator('#hours-greeting').fill('지금은 상담 시간이 아닙니다.\n내일 다시 찾아주세요.')
    await page.getByRole('button', { name: '저장', exact: true }).click()
    await expectToast(page, '영업시간 저장됨', 'ok')

    const saved = await api.request('/api/agent/settings/hours', { token: workspace.token })
    expect(saved.enabled).toBe(true)
    expect(saved.schedule).toHaveLength(7)
    expect(saved.schedule[6]).toEqual({ day: 6, open: '11:30', close: '08:00', enabled: true })
    expect(saved.schedule[0]).toEqual({ day: 0, open: '09:00', close: '18:00', enabled: false })

    await reopenTab(page, '영업시간')
    await expect(page.getByLabel('토요일 시작')).toHaveValue('11:30')
    await expect(page.locator('#hours-greeting')).toHaveValue('지금은 상담 시간이 아닙니다.\n내일 다시 찾아주세요.')
  })

  test('a refused save shows the server’s message and keeps the edits', async ({ signedInPage: page, server }) => {
    await openSettings(page, server, 'hours')
    await page.locator('#hours-tz').fill('Mars/Olympus')
    await page.getByRole('button', { name: '저장', exact: true }).click()
    await expectToast(page, '저장 실패: 알 수 없는 시간대입니다: Mars/Olympus', 'err')
    await expect(page.locator('#hours-tz')).toHaveValue('Mars/Olympus')
  })
})
