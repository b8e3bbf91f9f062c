import { test, expect } from './support/fixtures.js'
import { answerNextDialog, expectToast, openSettings, reopenTab } from './settings-helpers.js'

// A 1×1 PNG.
const TINY_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
)

const sitesOf = (api, workspace) => api.request('/api/agent/sites', { token: workspace.token })
const saveButton = (page) => page.locator('.set-actions').getByRole('button', { name: '저장', exact: true })

test.describe('sites tab', () => {
  // The machine is shared; a journey through the real server takes a while.
  test.describe.configure({ timeout: 60_000 })

  test('edits the working copy and saves it, keeping unknown widget members and the bot', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    const bot = { greetingMessage: '안녕하세요', faq: [{ patterns: ['환불'], reply: '환불 안내' }] }
    await api.request('/api/agent/sites/default', {
      method: 'PUT',
      body: { widget: { bubbleIcon: '🎧', futureMember: { kept: true } }, bot },
      token: workspace.token,
    })
    await openSettings(page, server, 'sites')
    await expect(page.locator('#sites-select')).toHaveValue('default')
    await expect(page.locator('#site-id')).toHaveValue('default')
    await expect(page.locator('#site-id')).toBeDisabled()
    await expect(page.getByRole('button', { name: '사이트 삭제' })).toHaveCount(0)

    await page.locator('#site-name').fill('메인 쇼핑몰')
    await page.locator('#site-origins').fill('  https://shop.example  \n\n\thttps://m.shop.example:8443\n  ')
    await page.locator('#site-color').fill('#e11d48')
    await page.locator('#site-position').selectOption({ label: '좌상단' })
    await page.locator('.icon-grid-item', { hasText: '🛟' }).click()
    await page.locator('#site-title').fill('무엇을 도와드릴까요?')
    await page.locator('#site-subtitle').fill('평일 9시-6시')
    await saveButton(page).click()
    await expectToast(page, '사이트 저장됨', 'ok')

    const [saved] = await sitesOf(api, workspace)
    expect(saved.name).toBe('메인 쇼핑몰')
    expect(saved.allowedOrigins).toEqual(['https://shop.example', 'https://m.shop.example:8443'])
    expect(saved.widget).toEqual({
      bubbleIcon: '🛟',
      logoUrl: '',
      futureMember: { kept: true },
      primaryColor: '#e11d48',
      position: 'tl',
      greetingTitle: '무엇을 도와드릴까요?',
      greetingSubtitle: '평일 9시-6시',
    })
    expect(saved.bot).toEqual(bot)

    await reopenTab(page, '사이트 / 위젯')
    await expect(page.locator('#site-name')).toHaveValue('메인 쇼핑몰')
    await expect(page.locator('#site-origins')).toHaveValue('https://shop.example\nhttps://m.shop.example:8443')
    await expect(page.locator('#site-position')).toHaveValue('tl')
    await expect(page.locator('.icon-grid-item.selected')).toHaveText('🛟')
    await expect(page.locator('.icon-preview')).toHaveCSS('background-image', /rgb\(225, 29, 72\)/)
  })

  test('a refused save shows the server’s message and keeps the edits; switching tabs drops them', async ({
    signedInPage: page,
    server,
  }) => {
    await openSettings(page, server, 'sites')
    await page.locator('#site-name').fill('바뀐 이름')
    await page.locator('#site-origins').fill('shop.example')
    await saveButton(page).click()
    await expectToast(page, '저장 실패: 허용 도메인은 https://example.com 같은 형식이어야 합니다: shop.example', 'err')
    await expect(page.locator('#site-name')).toHaveValue('바뀐 이름')
    await expect(page.locator('#site-origins')).toHaveValue('shop.example')

    await reopenTab(page, '사이트 / 위젯', '챗봇')
    await expect(page.locator('#site-name')).not.toHaveValue('바뀐 이름')
    await expect(page.locator('#site-origins')).toHaveValue('')
  })

  test('creates a site through the prompt, refuses a taken id, and removes a site after confirmation', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    await api.request('/api/agent/sites/default', {
      method: 'PUT',
      body: { allowedOrigins: ['https://keep.example'], widget: { primaryColor: '#112233' } },
      token: workspace.token,
    })
    await openSettings(page, server, 'sites')
    const newSite = page.getByRole('button', { name: '+ 새 사이트' })

    const blank = answerNextDialog(page, { answer: '   ' })
    await newSite.click()
    expect(await blank).toBe('새 사이트 ID (영문/숫자/하이픈):')
    expect(await sitesOf(api, workspace)).toHaveLength(1)

    const prompt = answerNextDialog(page, { answer: ' shop-2 ' })
    await newSite.click()
    await prompt
    await expectToast(page, '사이트 생성됨', 'ok')
    await expect(page.locator('#sites-select')).toHaveValue('shop-2')
    await expect(page.locator('#site-name')).toHaveValue('shop-2')
    await expect(page.locator('#site-key')).not.toHaveValue('')
    await expect(page.locator('#site-origins')).toHaveValue('')

    const taken = answerNextDialog(page, { answer: 'default' })
    await newSite.click()
    await taken
    await expectToast(page, '생성 실패: "default" 사이트가 이미 있습니다', 'err')
    await expect(page.locator('#sites-select')).toHaveValue('default')
    const stored = (await sitesOf(api, workspace)).find((site) => site.id === 'default')
    expect(stored.allowedOrigins).toEqual(['https://keep.example'])
    expect(stored.widget).toEqual({ primaryColor: '#112233' })

    await page.locator('#sites-select').selectOption('shop-2')
    const cancelled = answerNextDialog(page, { accept: false })
    await page.getByRole('button', { name: '사이트 삭제' }).click()
    expect(await cancelled).toBe('사이트 "shop-2" 를 삭제할까요?')
    expect(await sitesOf(api, workspace)).toHaveLength(2)

    const confirmed = answerNextDialog(page)
    await page.getByRole('button', { name: '사이트 삭제' }).click()
    await confirmed
    await expectToast(page, '삭제됨', 'ok')
    await expect(page.locator('#sites-select')).toHaveValue('default')
    await expect(page.locator('#sites-select option')).toHaveCount(1)
    expect((await sitesOf(api, workspace)).map((site) => site.id)).toEqual(['default'])
  })

  test('icon picker: 512 KB logos only, the grid removes a logo, typing does not', async ({
    signedInPage: page,
    server,
    workspace,
    api,
  }) => {
    await openSettings(page, server, 'sites')
    const upload = page.locator('.icon-upload input[type=file]')
    const preview = page.locator('.icon-preview')

    await upload.setInputFiles({ name: 'big.png', mimeType: 'image/png', buffer: Buffer.alloc(524289) })
    await expectToast(page, '이미지가 너무 큽니다 (최대 512KB)', 'err')
    await expect(preview.locator('img')).toHaveCount(0)

    await upload.setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: TINY_PNG })
    await expect(preview.locator('img')).toHaveAttribute('src', /^data:image\/png;base64,/)
    await expect(page.getByRole('button', { name: '로고 제거' })).toBeVisible()
    await expect(page.locator('.icon-grid-item.selected')).toHaveCount(0)

    const typed = page.getByPlaceholder('또는 직접 이모지 입력')
    await typed.fill('🙂')
    await expect(preview.locator('img')).toBeVisible()
    await typed.fill('')
    await expect(typed).toHaveValue('💬')

    await page.locator('.icon-grid-item', { hasText: '👋' }).click()
    await expect(preview.locator('img')).toHaveCount(0)
    await expect(preview).toHaveText('👋')
    await expect(typed).toHaveValue('👋')
    await expect(page.getByRole('button', { name: '로고 제거' })).toHaveCount(0)

    await upload.setInputFiles({ name: 'exact.png', mimeType: 'image/png', buffer: Buffer.alloc(524288) })
    await expect(preview.locator('img')).toBeVisible()
    await saveButton(page).click()
    await expectToast(page, '사이트 저장됨', 'ok')
    const [saved] = await sitesOf(api, workspace)
    expect(saved.widget.logoUrl).toBe(`data:image/png;base64,${Buffer.alloc(524288).toString('base64')}`)

    await page.getByRole('button', { name: '로고 제거' }).click()
    await expect(preview.locator('img')).toHaveCount(0)
  })
})
