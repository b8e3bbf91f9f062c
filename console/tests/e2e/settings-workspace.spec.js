import { test, expect } from './support/fixtures.js'
import { expectToast, openSettings } from './settings-helpers.js'

test.describe('settings page and workspace tab', () => {
  // The machine is shared; a journey through the real server takes a while.
  test.describe.configure({ timeout: 60_000 })

  test('the route selects the tab; unknown ids show the workspace tab without changing the address', async ({
    signedInPage: page,
    server,
  }) => {
    await openSettings(page, server)
    await expect(page).toHaveURL(/\/console\/settings$/)
    const active = page.locator('.settings-nav-item.active')
    await expect(active).toHaveText(/워크스페이스/)
    await expect(page.locator('.settings-nav-desc')).toHaveText('워크스페이스 이름, 슬러그, 임베드 코드')

    await openSettings(page, server, 'no-such-tab')
    await expect(page).toHaveURL(/\/console\/settings\/no-such-tab$/)
    await expect(active).toHaveText(/워크스페이스/)
    await expect(page.getByText('워크스페이스 정보')).toBeVisible()

    // Switching tabs keeps the page and its workspace record.
    const workspaceLoads = []
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === '/api/workspace') workspaceLoads.push(request.url())
    })
    await page.locator('.settings-nav-item', { hasText: '차단 목록' }).click()
    await expect(page).toHaveURL(/\/console\/settings\/blacklist$/)
    await expect(page.locator('.settings-head h1')).toHaveText('차단 목록')
    await expect(page.locator('.settings-head p')).toHaveText('IP, 이메일, 키워드 차단')
    await page.goBack()
    await expect(page).toHaveURL(/\/console\/settings\/no-such-tab$/)
    await expect(page.locator('.settings-head h1')).toHaveText('워크스페이스')
    await expect(page.getByText('워크스페이스 정보')).toBeVisible()
    expect(workspaceLoads).toEqual([])
  })

  test('saves name and slug, shows the server’s refusal, and keeps the change after returning', async ({
    signedInPage: page,
    server,
    workspace,
  }) => {
    await openSettings(page, server, 'workspace')
    await expect(page.locator('.ws-plan')).toBeVisible()
    await expect(page.getByText(workspace.email, { exact: true })).toBeVisible()

    await page.locator('#ws-slug').fill('Not A Slug')
    await page.getByRole('button', { name: '저장', exact: true }).click()
    await expectToast(page, '저장 실패: 슬러그는 영문 소문자, 숫자, 하이픈만 쓸 수 있습니다', 'err')
    await expect(page.locator('#ws-slug')).toHaveValue('Not A Slug')

    const slug = `team-${Date.now().toString(36)}`
    await page.locator('#ws-name').fill('새 이름 고객센터')
    await page.locator('#ws-slug').fill(slug)
    await page.getByRole('button', { name: '저장', exact: true }).click()
    await expectToast(page, '워크스페이스 저장됨', 'ok')

    await page.goto(`${server.consoleUrl}inbox`)
    await openSettings(page, server, 'workspace')
    await expect(page.locator('#ws-name')).toHaveValue('새 이름 고객센터')
    await expect(page.locator('#ws-slug')).toHaveValue(slug)
  })

  test('lists every site’s embed code with the server’s origin; a nameless site under its id', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    const blog = await api.request('/api/agent/sites/blog', {
      method: 'PUT',
      body: { name: '', allowedOrigins: [], widget: {}, bot: {} },
      token: workspace.token,
    })
    await openSettings(page, server, 'workspace')
    const rows = page.locator('.ws-embed')
    await expect(rows).toHaveCount(2)
    const blogRow = rows.filter({ has: page.locator('.ws-embed-name', { hasText: /^blog$/ }) })
    await expect(blogRow.locator('.ws-embed-key')).toHaveText(blog.licenseKey)
    await expect(blogRow.locator('.ws-embed-code')).toBeHidden()
    await blogRow.locator('summary').click()
    await expect(blogRow.locator('.ws-embed-code')).toHaveText(
      `<script src="${server.url}/widget.js" data-license="${blog.licenseKey}" async></script>`,
    )
  })

  test('at 720 px the navigation becomes a row of pills and the rows stack', async ({ signedInPage: page, server }) => {
    await page.setViewportSize({ width: 720, height: 800 })
    await openSettings(page, server, 'workspace')
    await expect(page.locator('.settings-nav-desc')).toBeHidden()
    const items = page.locator('.settings-nav-item')
    const first = await items.nth(0).boundingBox()
    const second = await items.nth(1).boundingBox()
    expect(Math.abs(first.y - second.y)).toBeLessThan(2)
    await expect(page.locator('.settings-nav-item.active')).toHaveCSS('background-color', 'rgb(91, 61, 245)')
    await expect(page.locator('.settings-nav-item.active')).toHaveCSS('color', 'rgb(255, 255, 255)')
    const label = await page.locator('label[for="ws-name"]').boundingBox()
    const field = await page.locator('#ws-name').boundingBox()
    expect(field.y).toBeGreaterThan(label.y + label.height - 1)

    await page.setViewportSize({ width: 1280, height: 800 })
    await expect(page.locator('.settings-nav-desc')).toBeVisible()
    const wideLabel = await page.locator('label[for="ws-name"]').boundingBox()
    const wideField = await page.locator('#ws-name').boundingBox()
    expect(wideField.x).toBeGreaterThan(wideLabel.x + 130)
  })
})
